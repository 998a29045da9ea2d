/*
 * Turns a comma-separated zone list into at most three rows and supplies their texts: a place name
 * cut from the zone's identifier, and the difference from the system's zone, computed by
 * offsetHours() and written by offsetLabel().
 */
#include "model/time/WorldClock.h"

#include "model/faces/ClockFace.h"

#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace WorldClock {

namespace {

QString withoutBlanks(const QString &piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(piece[start])) {
        ++start;
    }
    while (end > start && blank(piece[end - 1])) {
        --end;
    }
    return piece.mid(start, end - start);
}

} // namespace

QList<Entry> entries(const QString &zones)
{
    QList<Entry> result;
    // Empty pieces vanish here, but a piece of blanks alone still takes one of the three rows.
    for (const QString &piece : zones.split(u',', Qt::SkipEmptyParts)) {
        if (result.size() == 3) {
            break;
        }
        const std::optional<QTimeZone> zone = ClockFaces::zoneNamed(withoutBlanks(piece));
        result.append(zone ? Entry { *zone, true } : Entry { QTimeZone::systemTimeZone(), false });
    }
    return result;
}

QString placeName(const QTimeZone &zone)
{
    const QStringList pieces = QString::fromLatin1(zone.id()).split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return u"Local"_s;
    }
    QString name = pieces.last();
    return name.replace(u'_', u' ');
}

double offsetHours(const QTimeZone &zone, const QDateTime &at)
{
    // Both offsets are taken at the same instant, so daylight saving on either side counts:
    // UTC+5:45 seen from UTC gives 20700 seconds, 5.75 hours.
    const int seconds = zone.offsetFromUtc(at) - QTimeZone::systemTimeZone().offsetFromUtc(at);
    return seconds / 3600.0;
}

QString offsetLabel(double hours)
{
    if (hours == 0 || !std::isfinite(hours)) {
        return u"="_s;
    }
    return QString::asprintf("%+g", hours);
}

} // namespace WorldClock
