#pragma once

#include "model/configuration/DockWidget.h"
#include "model/faces/WeatherFace.h"
#include "platform/ColorSchemePreference.h"
#include "services/connection/RemoteValue.h"

#include <QRectF>

class QPainter;

// The inside of a weather tile drawn from the widget's latest reading: the face of the kind
// (wind, details, sunrise and sunset, forecast, hours, conditions or the compact one), or the
// reading's text alone while it carries no forecast.
class WeatherMini
{
public:
    WeatherMini(DockWidget widget, RemoteValue result);

    WeatherFace face() const { return WeatherFaces::face(m_widget.kind); }
    // The texts the face shows, in drawing order.
    QStringList texts() const;
    // The short weekday of a "yyyy-MM-dd" day in the user's locale, "—" for any other text.
    static QString day(const QString &date);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    DockWidget m_widget;
    RemoteValue m_result;
};
