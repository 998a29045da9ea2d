#include "services/media/VideoCapturePlan.h"

#include <algorithm>
#include <cmath>

namespace {

// A whole number of at least `least` from a finite, positive length, truncated.
int capturePlanLength(double length, int least)
{
    if (!(length >= least)) {
        return least;
    }
    return int(std::min(std::trunc(length), 1e9));
}

} // namespace

std::optional<VideoCapturePlan> VideoCapturePlan::make(const VideoViewport &viewport)
{
    if (!viewport.crop(maximumWidth, maximumHeight)) {
        return std::nullopt;
    }
    // A crop exists only for a finite window of more than 1 unit each way.
    const double scale
        = std::min({ maximumWidth / viewport.outerWidth, 1.0, maximumHeight / viewport.outerHeight });
    return VideoCapturePlan { capturePlanLength(viewport.outerWidth * scale, 2),
                              capturePlanLength(viewport.outerHeight * scale, 2), viewport };
}

QSize VideoCapturePlan::pictureSize(const QSize &crop)
{
    if (crop.isEmpty()) {
        return QSize(1, 1);
    }
    const double scale
        = std::min({ double(pictureWidth) / crop.width(), 1.0, double(pictureHeight) / crop.height() });
    return QSize(capturePlanLength(crop.width() * scale, 1), capturePlanLength(crop.height() * scale, 1));
}

QSize VideoCapturePlan::pictureSize() const
{
    const std::optional<QRect> crop = viewport.crop(width, height);
    return pictureSize(crop ? crop->size() : QSize());
}
