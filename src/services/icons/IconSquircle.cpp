/*
 * Builds the outline on a normalized rectangle, so a negative width or height cannot give a
 * negative radius.
 */
#include "services/icons/IconSquircle.h"

#include "platform/painting/ContinuousCorners.h"

#include <algorithm>

QPainterPath IconSquircle::path(const QRectF &rect)
{
    const QRectF r = rect.normalized();
    return ContinuousCorners::roundedRect(r, cornerRatio * std::min(r.width(), r.height()));
}
