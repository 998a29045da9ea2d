/*
 * Decodes a picture, blurs it and can encode the result as PNG. render() calls image(), which
 * decodes and hands over to blurPicture(); that one caps the strength and turns a failed blur into
 * a DomainError, while blurred() does the pixel work. There boxRadii() picks three box sizes, and
 * boxLine() runs each along the rows and then the columns.
 */
#include "services/icons/DockBackgroundService.h"

#include "model/common/DomainError.h"
#include "services/icons/PictureDecoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Radii of three successive box blurs whose result is close to a Gaussian of standard
// deviation `sigma` (the widths that best match its variance).
std::array<int, 3> boxRadii(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Only an odd width has a centre pixel, so the two widths are the odd numbers around the ideal
    // one.
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    // How many passes take the narrower width. For sigma 2 the ideal is about 4.12, so the widths
    // are 3 and 5; split is -24 / -16 = 1.5, rounded to 2, and the radii are 1, 1 and 2.
    const double split = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes)
        / (-4.0 * lower - 4);
    const int narrow = static_cast<int>(std::clamp(std::round(split), 0.0, double(passes)));
    std::array<int, 3> radii {};
    for (int pass = 0; pass < passes; ++pass) {
        radii[pass] = ((pass < narrow ? lower : upper) - 1) / 2;
    }
    return radii;
}

// One box blur along a line of `count` pixels lying `step` pixels apart, each channel of the
// premultiplied pixels on its own; positions beyond the line's ends take the end pixels.
void boxLine(const quint32 *source, quint32 *target, int count, qsizetype step, int radius)
{
    const auto at = [&](int index) { return source[qsizetype(std::clamp(index, 0, count - 1)) * step]; };
    const int width = 2 * radius + 1;
    std::array<int, 4> sums {};
    const auto add = [&sums](quint32 pixel, int sign) {
        for (int channel = 0; channel < 4; ++channel) {
            sums[channel] += sign * int((pixel >> (8 * channel)) & 0xff);
        }
    };
    for (int index = -radius; index <= radius; ++index) {
        add(at(index), 1);
    }
    for (int index = 0; index < count; ++index) {
        quint32 pixel = 0;
        for (int channel = 0; channel < 4; ++channel) {
            // Half the width is added to round to nearest. With radius 1 the values 0, 0, 90
            // become 0, 30, 60; the last counts the end pixel twice.
            pixel |= quint32((sums[channel] + width / 2) / width) << (8 * channel);
        }
        target[qsizetype(index) * step] = pixel;
        // Moves the window on by one: the entering pixel is added before the leaving one is taken
        // off.
        add(at(index + radius + 1), 1);
        add(at(index - radius), -1);
    }
}

} // namespace

QImage DockBackgroundService::blurred(const QImage &image, double radius)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Written as a negation so that a NaN radius also returns the unblurred copy.
    if (result.isNull() || !(radius > 0)) {
        return result;
    }
    const int width = result.width();
    const int height = result.height();
    // Counted in pixels, not bytes, as the column pass steps by it.
    const qsizetype stride = result.bytesPerLine() / qsizetype(sizeof(quint32));
    // bits() detaches the copy, so the caller's image is not changed even where the conversion
    // shared its pixels.
    auto *pixels = reinterpret_cast<quint32 *>(result.bits());
    std::vector<quint32> between(std::size_t(stride) * std::size_t(height));
    // Each round goes by rows into the second buffer and by columns back, so the result always
    // ends in the image itself.
    for (const int box : boxRadii(radius)) {
        for (int y = 0; y < height; ++y) {
            boxLine(pixels + y * stride, between.data() + y * stride, width, 1, box);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(between.data() + x, pixels + x, height, stride, box);
        }
    }
    return result;
}

QImage DockBackgroundService::image(const QByteArray &bytes, double blur)
{
    return blurPicture(PictureDecoder::decode(bytes, longestSide), blur);
}

QImage DockBackgroundService::blurPicture(const QImage &picture, double blur)
{
    if (!(blur > 0)) {
        return picture;
    }
    try {
        // A blur of 55 is drawn as 40.
        QImage result = blurred(picture, std::min(blur, largestBlur));
        if (!result.isNull()) {
            return result;
        }
    } catch (const std::bad_alloc &) {
        // No memory for the working copy: a failed blur like any other.
    }
    throw DomainError(QStringLiteral("That image couldn't be blurred."));
}

QByteArray DockBackgroundService::render(const QByteArray &bytes, double blur)
{
    const QImage picture = image(bytes, blur);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) {
        throw DomainError(QStringLiteral("That background couldn't be saved."));
    }
    return png;
}
