#pragma once

#include "model/faces/ClockFace.h"
#include "ui/tiles/host/TileView.h"
#include "ui/tiles/host/WidgetContext.h"

#include <optional>

// The tile of the clock widgets: the face of the widget's kind, drawn here (ring, date, day
// number, today and flip clocks) or by a face of its own (digital, analog, pixel, world clock
// and overlap).
class ClockTile : public TileView
{
    Q_OBJECT

public:
    // The frame of the analog dial and of the ring.
    static constexpr double analogSide = 52;
    static constexpr double ringSide = 49;

    explicit ClockTile(WidgetContext context, QObject *parent = nullptr);

    ClockFace face() const { return m_face; }
    // The lines of text the face shows, top to bottom; the today clock's weather line included.
    QStringList texts() const;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
    // The time an analog dial points to; the other faces are read off their words.
    QString accessibleLabel() const override;
    // Every face reads its instant when it draws.
    bool advance(const QDateTime &date) override;

private:
    std::optional<QString> option(const QString &key) const;
    QString format(const QString &pattern) const;
    struct WeatherLine
    {
        QString text;
        QString symbol;
        // A reading is shown, not a hint.
        bool reading = false;
    };
    WeatherLine weatherLine() const;

    void paintRing(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintDayNumber(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintToday(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintFlip(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

    WidgetContext m_context;
    ClockFace m_face;
};
