/*
 * Reduces captured pixels to one luminance each, finds the picture's own background among them and
 * reports how much stands out from it. The list from luminances() goes into measure(), and
 * failures() judges the resulting report and phrases what falls short. An unusable bitmap gives an
 * empty list, which measures as a report of zeros.
 */
#include "model/diagnostics/Ink.h"

#include "model/catalog/WidgetFamily.h"
#include "model/common/LocaleFreeNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Wider than the distance from a luminance of 0 to 1 to the background level measure() derives
// from its bin, which stays below 0.048, so a flat picture measures no ink.
constexpr double inkThreshold = 0.06;

} // namespace

const QSet<QString> &InkReport::intentionallyFaint()
{
    static const QSet<QString> families { WidgetFamily::separator, WidgetFamily::space };
    return families;
}

QStringList InkReport::failures(const QString &family, double floor, bool scrolls, double density) const
{
    QStringList messages;
    if (intentionallyFaint().contains(family)) {
        return messages;
    }
    if (ink < floor) {
        messages.append(u"draws almost nothing ("_s + formatFixedDecimals(ink * 100, 3) + u"% ink)"_s);
    } else {
        // Contrast is judged only once there is enough ink. A density of 0.5 asks for 0.075; from
        // 1 on the demand stays at 0.15.
        const double needed = density < 1 ? 0.15 * density : 0.15;
        if (contrast < needed) {
            messages.append(u"no contrast against its background ("_s + formatFixedDecimals(contrast, 2)
                            + u", needs "_s + formatFixedDecimals(needed, 2) + u')');
        }
    }
    // Independent of the ink and contrast tests, so one render can yield two messages.
    if (!scrolls && bottomEdge > 0.02) {
        messages.append(u"content reaches the bottom edge with nowhere to go ("_s
                        + formatFixedDecimals(bottomEdge * 100, 1) + u"%)"_s);
    }
    return messages;
}

namespace Ink {

QList<double> luminances(const InkBitmap &bitmap, double behind)
{
    QList<double> result;
    if (!bitmap.data || bitmap.bitsPerPixel < 24 || bitmap.width <= 0 || bitmap.height <= 0) {
        return result;
    }
    const int bytesPerPixel = bitmap.bitsPerPixel / 8;
    const bool hasAlpha = bitmap.bitsPerPixel >= 32;
    result.reserve(qsizetype(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        // Steps by bytesPerRow rather than by width, because rows may carry padding.
        const uchar *row = bitmap.data + qsizetype(y) * bitmap.bytesPerRow;
        for (int x = 0; x < bitmap.width; ++x) {
            const uchar *pixel = row + qsizetype(x) * bytesPerPixel;
            const double red = pixel[0] / 255.0;
            const double green = pixel[1] / 255.0;
            const double blue = pixel[2] / 255.0;
            const double alpha = hasAlpha ? pixel[3] / 255.0 : 1.0;
            // Blends over the level behind: white at alpha 0.5 over 0.2 gives 0.5 + 0.1 = 0.6.
            result.append((0.2126 * red + 0.7152 * green + 0.0722 * blue) * alpha + (1 - alpha) * behind);
        }
    }
    return result;
}

InkReport measure(const QList<double> &luminances, int width, int inset)
{
    InkReport report;
    const qsizetype n = luminances.size();
    if (n == 0) {
        return report;
    }

    std::array<qsizetype, 32> histogram {};
    for (const double luminance : luminances) {
        const double scaled = luminance * 31;
        // Converting a non-finite or out-of-range double to int is undefined, hence the check and
        // the clamp before the cast. A luminance of 0.5 scales to 15.5 and lands in bin 15.
        const int bin = std::isfinite(scaled) ? int(std::clamp(std::trunc(scaled), 0.0, 31.0)) : 0;
        ++histogram[size_t(bin)];
    }
    // The fullest bin is the background; of equal ones the darkest.
    const auto fullest = std::max_element(histogram.begin(), histogram.end());
    // The middle of the bin on a scale of 32 steps: bin 15 gives 15.5 * 0.03125 = 0.484375.
    const double background = (double(fullest - histogram.begin()) + 0.5) * 0.03125;

    qsizetype inked = 0;
    for (const double luminance : luminances) {
        if (std::abs(luminance - background) > inkThreshold) {
            ++inked;
        }
    }

    // Keeps a zero width out of the division and skips a band without columns; bottomEdge then
    // stays 0.
    if (width > 0 && width - 2 * inset > 0) {
        const qsizetype height = n / width;
        // A 24th of the height, between one and six rows: 100 rows give a band of 4, and 144 or
        // more give 6.
        const qsizetype bandRows = height < 24 ? 1 : std::min<qsizetype>(height / 24, 6);
        if (bandRows + inset < height) {
            qsizetype examined = 0;
            qsizetype bandInked = 0;
            for (qsizetype k = inset; k < inset + bandRows; ++k) {
                const qsizetype row = height - 1 - k;
                for (qsizetype column = inset; column < width - inset; ++column) {
                    const qsizetype index = row * width + column;
                    if (index >= n) {
                        continue;
                    }
                    ++examined;
                    if (std::abs(luminances.at(index) - background) > inkThreshold) {
                        ++bandInked;
                    }
                }
            }
            report.bottomEdge = examined > 0 ? double(bandInked) / double(examined) : 0;
        }
    }

    if (inked == 0) {
        return report;
    }
    std::vector<double> differences;
    differences.reserve(size_t(n));
    for (const double luminance : luminances) {
        differences.push_back(std::abs(luminance - background));
    }
    // Passes over the strongest half percent, so that a few stray pixels do not set the contrast:
    // of 10000 differences it takes index 50 in descending order. Below 200 pixels the index is 0,
    // the largest difference.
    const auto position = std::min<qsizetype>(n - 1, qsizetype(0.005 * double(n)));
    std::nth_element(differences.begin(), differences.begin() + position, differences.end(),
                     std::greater<>());
    report.contrast = differences[size_t(position)];
    report.ink = double(inked) / double(n);
    return report;
}

} // namespace Ink
