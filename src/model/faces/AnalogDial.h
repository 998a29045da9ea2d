#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QTime>

// The geometry of the analog clock's dial, in a frame of the given size with y growing
// downwards. Angles are in radians, 0 at twelve o'clock, growing clockwise; every radius is
// measured from the centre in units of half the frame's width, also when the frame is not square.
namespace AnalogDial {

struct Mark
{
    QLineF line;
    bool hour = false;
};

struct Hands
{
    QLineF hour;
    QLineF minute;
    QLineF second;
};

// The point at an angle and a radius from the frame's centre.
QPointF point(const QSizeF &frame, double angle, double radius);

// The sixty marks (only the twelve hour marks when minimal), each from radius w/2 − 3 inwards to
// w/2 − 7 (hour) or w/2 − 4 (minute).
QList<Mark> marks(const QSizeF &frame, bool minimal);

// The hands for a clock time: the hour hand to 0.48, the minute hand to 0.76 and the second hand
// to 0.82 of the half width, the hour taken modulo 12 with its minutes, the minutes with their
// seconds, the seconds whole.
Hands hands(const QSizeF &frame, const QTime &time);

} // namespace AnalogDial
