/*
 * Picks the next picture of a widget's rotation and tells when it is due, from the widget's
 * options alone; nothing is remembered here, so isDue() moves on only once the caller has stored a
 * new stamp().
 */
#include "services/system/WallpaperCycle.h"

#include "model/configuration/WidgetOption.h"

#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace WallpaperCycle {

namespace {

constexpr double defaultMinutes = 30;
constexpr double dayMinutes = 1440;

} // namespace

std::optional<QString> next(const QStringList &paths, const QString &current)
{
    if (paths.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype index = paths.indexOf(current);
    if (index < 0) {
        return paths.constFirst();
    }
    return paths.at((index + 1) % paths.size());
}

QStringList listed(const DockWidget &widget)
{
    return widget.options.value(WidgetOption::wallpapers).split(u'\n', Qt::SkipEmptyParts);
}

std::chrono::milliseconds period(const DockWidget &widget)
{
    const double minutes = widget.number(WidgetOption::wallpaperInterval, defaultMinutes);
    // Negated so that a NaN, which fails every comparison, also ends up at a day instead of
    // reaching llround().
    if (!(minutes < dayMinutes)) {
        return std::chrono::hours(24);
    }
    // To the millisecond: 1.005 minutes is 60.3 s.
    return std::chrono::milliseconds(std::llround(std::max(minutes, 1.0) * 60'000));
}

bool isDue(const DockWidget &widget, const QDateTime &now)
{
    // Without a stored change the count starts in 1970, so the widget is due at once.
    const double last = widget.number(WidgetOption::lastWallpaperChange, 0);
    const double elapsed = double(now.toMSecsSinceEpoch()) / 1000.0 - last;
    return elapsed >= double(period(widget).count()) / 1000.0;
}

QString stamp(const QDateTime &instant)
{
    const double seconds = double(instant.toMSecsSinceEpoch()) / 1000.0;
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    // A whole second prints without a point: 1700000000 becomes "1700000000.0".
    if (!text.contains(u'.')) {
        text += u".0"_s;
    }
    return text;
}

} // namespace WallpaperCycle
