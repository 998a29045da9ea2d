/*
 * Turns a clock time and a frame size into line segments ready to draw. Marks and hands both place
 * their ends through one polar-to-cartesian helper, so they share a centre and an angle
 * convention.
 */
#include "model/faces/AnalogDial.h"

#include <cmath>
#include <numbers>

namespace AnalogDial {

QPointF point(const QSizeF &frame, double angle, double radius)
{
    const double cx = frame.width() / 2;
    const double cy = frame.height() / 2;
    // The cosine is subtracted because y grows downwards: angle 0 gives (cx, cy - radius),
    // straight up, and pi/2 gives (cx + radius, cy), to the right.
    return { cx + radius * std::sin(angle), cy - radius * std::cos(angle) };
}

QList<Mark> marks(const QSizeF &frame, bool minimal)
{
    const double half = frame.width() / 2;
    QList<Mark> result;
    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        if (minimal && !hour) {
            continue;
        }
        const double angle = i * std::numbers::pi / 30;
        // In a frame 100 wide, an hour mark runs from radius 47 to 43 and a minute mark from 47 to
        // 46.
        const double inner = half - (hour ? 7 : 4);
        result.append({ QLineF(point(frame, angle, half - 3), point(frame, angle, inner)), hour });
    }
    return result;
}

Hands hands(const QSizeF &frame, const QTime &time)
{
    const double half = frame.width() / 2;
    const QPointF centre(half, frame.height() / 2);
    // An invalid QTime reports -1 for its parts, so zeros stand in and all hands point to twelve.
    const int hour = time.isValid() ? time.hour() % 12 : 0;
    const int minute = time.isValid() ? time.minute() : 0;
    const int second = time.isValid() ? time.second() : 0;
    // Half past three gives 3.5 * pi / 6, or 105 degrees, midway between the three and the four.
    const double hourAngle = (hour + minute / 60.0) * std::numbers::pi / 6;
    const double minuteAngle = (minute + second / 60.0) * std::numbers::pi / 30;
    const double secondAngle = second * std::numbers::pi / 30;
    return {
        QLineF(centre, point(frame, hourAngle, 0.48 * half)),
        QLineF(centre, point(frame, minuteAngle, 0.76 * half)),
        QLineF(centre, point(frame, secondAngle, 0.82 * half)),
    };
}

} // namespace AnalogDial
