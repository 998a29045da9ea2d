#pragma once

#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileView.h"

#include <QString>

class AppStore;
struct WidgetContext;

// The generic tile: one symbol over a one-line caption, the symbol tinted with an accent. It
// reads nothing; its callers hand it the three values.
class BasicTile : public TileView
{
    Q_OBJECT

public:
    BasicTile(QString title, QString symbol, ThemeColor accent, QObject *parent = nullptr);
    // The kind's symbol over the widget's title or the kind's name, in the store's accent.
    explicit BasicTile(const WidgetContext &context, QObject *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &symbol() const { return m_symbol; }
    const ThemeColor &accent() const { return m_accent; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

    // The accent every caller passes: the primary colour on a monochrome dock, cyan otherwise.
    static ThemeColor accent(const AppStore &store);

private:
    QString m_title;
    QString m_symbol;
    ThemeColor m_accent;
};
