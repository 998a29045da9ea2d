#pragma once

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QWidget>

// A system symbol followed by its text, in the primary colour and the body size unless told
// otherwise.
class SymbolLabel : public QWidget
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

    // The symbol at the text size `size`, in `color`.
    void setSymbolStyle(Theme::TextSize size, const ThemeColor &color);
    Theme::TextSize symbolSize() const { return m_symbolSize; }
    const ThemeColor &symbolColor() const { return m_symbolColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double symbolSide() const;

    QString m_symbol;
    QString m_text;
    Theme::TextSize m_symbolSize = Theme::TextSize::body;
    ThemeColor m_symbolColor = ThemeColor::primary();
};
