#include "model/settings/DisplayChoices.h"

#include <algorithm>
#include <cmath>

namespace DisplayChoices {

namespace {

qint64 whole(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double limit = 9223372036854774784.0;
    return qint64(std::trunc(std::clamp(value, -limit, limit)));
}

} // namespace

QString describe(const QSizeF &points, double scale)
{
    return QStringLiteral("%1 × %2 points · %3× scale")
        .arg(whole(points.width()))
        .arg(whole(points.height()))
        .arg(whole(scale));
}

void setAttached(DesktopOptions &options, const QString &display, bool attached)
{
    if (!attached) {
        options.attachedDisplays.removeAll(display);
    } else if (!options.attachedDisplays.contains(display)) {
        options.attachedDisplays.append(display);
    }
}

} // namespace DisplayChoices
