#pragma once

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QWidget>

// A system symbol shown as a picture, not a control: set at a point size and weight as text of
// that size would be, its glyph measures the point size, and the widget is as large as the
// glyph's ink, so that a row holding it is as tall as the symbol and no taller.
class SymbolImage : public QWidget
{
    Q_OBJECT

public:
    SymbolImage(const QString &symbol, double pointSize, const ThemeColor &color, QWidget *parent = nullptr,
                Theme::TextWeight weight = Theme::TextWeight::regular);

    QString symbol() const { return m_symbol; }
    double pointSize() const { return m_pointSize; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The glyph's ink in the box its point size draws it in.
    QRectF ink() const;

    QString m_symbol;
    double m_pointSize;
    ThemeColor m_color;
    Theme::TextWeight m_weight;
};
