/*
 * Evaluates a fixed cubic Bézier that is built on the first call and reused, after clamping
 * progress to 0 to 1.
 */
#include "model/dock/EaseOut.h"

#include <QEasingCurve>
#include <QPointF>
#include <algorithm>

namespace EaseOut {

double at(double progress)
{
    static const QEasingCurve curve = [] {
        QEasingCurve made(QEasingCurve::BezierSpline);
        made.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return made;
    }();
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

} // namespace EaseOut
