/*
 * Writes a byte count by dividing it by the base's step until the rounded number reads below 1000
 * or the units run out. The overload for measured amounts brings its value into the range of
 * `qint64` first, then hands over to the integer one.
 */
#include "model/common/ByteCount.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace ByteCount {

namespace {

struct Unit
{
    const char *decimal;
    const char *binary;
    int decimals;
};

constexpr Unit units[] = {
    { "KB", "KiB", 0 }, { "MB", "MiB", 1 }, { "GB", "GiB", 2 },
    { "TB", "TiB", 2 }, { "PB", "PiB", 2 }, { "EB", "EiB", 2 },
};

} // namespace

QString text(qint64 bytes, Base base)
{
    if (bytes < 1000) {
        return bytes == 1 ? QStringLiteral("1 byte") : QString::number(bytes) + QStringLiteral(" bytes");
    }
    const double step = base == Base::binary ? 1024 : 1000;
    double value = static_cast<double>(bytes);
    for (std::size_t index = 0; index < std::size(units); ++index) {
        value /= step;
        const bool last = index + 1 == std::size(units);
        // QString::number writes the C locale whatever the process's locale is.
        QString written = QString::number(value, 'f', units[index].decimals);
        // The test is on the rounded text, not on `value`: 999999 bytes in decimal give 999.999,
        // written "1000", so the loop goes on and ends with "1 MB".
        if (written.toDouble() < 1000 || last) {
            // Zeros are dropped only after a point; without this test "100" KB would become "1".
            if (written.contains(u'.')) {
                while (written.endsWith(u'0')) {
                    written.chop(1);
                }
                if (written.endsWith(u'.')) {
                    written.chop(1);
                }
            }
            const Unit &unit = units[index];
            return written + u' ' + QLatin1String(base == Base::binary ? unit.binary : unit.decimal);
        }
    }
    return {};
}

QString text(double bytes, Base base)
{
    // Negated because any comparison with not-a-number is false: `bytes <= 0` would let it through
    // to the cast.
    if (!(bytes > 0)) {
        return text(qint64(0), base);
    }
    // 2^63 is the first double past the largest count; converting it would be undefined.
    constexpr double beyond = 9223372036854775808.0;
    if (bytes >= beyond) {
        return text(std::numeric_limits<qint64>::max(), base);
    }
    return text(static_cast<qint64>(std::trunc(bytes)), base);
}

} // namespace ByteCount
