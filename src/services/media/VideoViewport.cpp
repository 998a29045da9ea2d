/*
 * Turns a page's report of its video into a pixel rectangle within a picture of the window.
 * decode() accepts the JSON strictly, so one bad field discards the whole report. crop() checks
 * the geometry for itself, since a viewport can also be built without decode(). It clips the video
 * to the page, shifts it by the window's chrome, scales it to the picture and rounds it to whole
 * pixels.
 */
#include "services/media/VideoViewport.h"

#include <QJsonObject>
#include <QRectF>
#include <array>
#include <cmath>

namespace {

constexpr double limit = 100000;
constexpr double sideChromeLimit = 32;
constexpr double topChromeLimit = 160;

} // namespace

std::optional<VideoViewport> VideoViewport::decode(const QJsonValue &value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    // The order must stay that of the struct's fields: the numbers are passed by position to the
    // aggregate below, so a swapped key would silently fill the wrong field.
    static const std::array keys { "x",           "y",          "width",       "height",  "outerWidth",
                                   "outerHeight", "innerWidth", "innerHeight", "screenX", "screenY" };
    std::array<double, 10> numbers {};
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const QJsonValue number = object.value(QLatin1StringView(keys[index]));
        if (!number.isDouble()) {
            return std::nullopt;
        }
        const double read = number.toDouble();
        if (!std::isfinite(read) || std::abs(read) >= limit) {
            return std::nullopt;
        }
        numbers[index] = read;
    }
    return VideoViewport { numbers[0], numbers[1], numbers[2], numbers[3], numbers[4],
                           numbers[5], numbers[6], numbers[7], numbers[8], numbers[9] };
}

std::optional<QRect> VideoViewport::crop(int imageWidth, int imageHeight) const
{
    for (const double field :
         { x, y, width, height, outerWidth, outerHeight, innerWidth, innerHeight, screenX, screenY }) {
        if (!std::isfinite(field)) {
            return std::nullopt;
        }
    }
    if (width <= 1 || height <= 1 || innerWidth <= 1 || innerHeight <= 1) {
        return std::nullopt;
    }
    if (outerWidth < innerWidth || outerHeight < innerHeight) {
        return std::nullopt;
    }
    if (imageWidth <= 0 || imageHeight <= 0) {
        return std::nullopt;
    }
    const double sideChrome = outerWidth - innerWidth;
    const double topChrome = outerHeight - innerHeight;
    if (sideChrome > sideChromeLimit || topChrome > topChromeLimit) {
        return std::nullopt;
    }

    // A video scrolled partly out is cut to its visible part: with y = -50 and height 300, top
    // becomes 0 and bottom 250.
    const double left = std::max(x, 0.0);
    const double top = std::max(y, 0.0);
    const double right = std::min(x + width, innerWidth);
    const double bottom = std::min(y + height, innerHeight);
    if (right - left <= 1 || bottom - top <= 1) {
        return std::nullopt;
    }

    // Equal borders left, right and below the page; the rest of the chrome sits above it.
    const double leftInset = sideChrome / 2;
    // With an outer size of 1280 × 800 and an inner size of 1264 × 720, the chrome is 16 and 80,
    // so the insets are 8 at the left and 72 at the top, which leaves 8 below the page.
    const double topInset = topChrome - leftInset;
    if (topInset < 0) {
        return std::nullopt;
    }

    // The picture shows the whole outer window, so one unit spans these many pixels.
    const double sx = imageWidth / outerWidth;
    const double sy = imageHeight / outerHeight;
    const QRectF exact((left + leftInset) * sx, (top + topInset) * sy, (right - left) * sx,
                       (bottom - top) * sy);
    const QRectF inside = exact.intersected(QRectF(0, 0, imageWidth, imageHeight));
    if (inside.isEmpty()) {
        return std::nullopt;
    }
    // Both edges are rounded before the size is taken, so no partly covered pixel is lost: edges
    // at 10.4 and 20.2 give 10 and 21, a width of 11.
    const int x0 = int(std::floor(inside.left()));
    const int y0 = int(std::floor(inside.top()));
    const int x1 = int(std::ceil(inside.right()));
    const int y1 = int(std::ceil(inside.bottom()));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}
