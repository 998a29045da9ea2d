/*
 * Decides from a widget's kind which clock face and analog variant to draw, and settles the zone,
 * time pattern and labels that go with it. Kinds are compared case-sensitively. A zone identifier
 * must pass a shape check before Qt looks it up, and a face whose option yields no zone falls back
 * on the system's.
 */
#include "model/faces/ClockFace.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace ClockFaces {

ClockFace face(const QString &kind)
{
    // The prefix alone selects the analog face, so a new analog variant needs no entry here; the
    // two predicates below tell variants apart.
    if (kind.startsWith("analog"_L1)) {
        return ClockFace::analog;
    }
    if (kind == "ringClock"_L1) {
        return ClockFace::ring;
    }
    if (kind == "dateOnly"_L1) {
        return ClockFace::date;
    }
    if (kind == "dayNumber"_L1) {
        return ClockFace::dayNumber;
    }
    if (kind == "overlapClock"_L1) {
        return ClockFace::overlap;
    }
    if (kind == "todayClock"_L1) {
        return ClockFace::today;
    }
    if (kind == "worldClockList"_L1) {
        return ClockFace::worldList;
    }
    if (kind == "pixelClock"_L1) {
        return ClockFace::pixel;
    }
    if (kind == "flipClock"_L1) {
        return ClockFace::flip;
    }
    return ClockFace::digital;
}

bool analogIsDark(const QString &kind)
{
    return kind != "analogClassicLight"_L1;
}

bool analogIsMinimal(const QString &kind)
{
    return kind == "analogMinimal"_L1;
}

std::optional<QTimeZone> zoneNamed(const QString &identifier)
{
    // Zone names are looked up as files of the zone database: no absolute paths, no "..".
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(uR"([A-Za-z0-9_+\-]+(?:/[A-Za-z0-9_+\-]+)*)"_s));
    // The pattern must cover the whole identifier: "Europe/Paris" passes, while "/Paris",
    // "Europe//Paris" and "../Paris" fail. The length is tested before the expression runs.
    if (identifier.isEmpty() || identifier.size() > 64 || !shape.match(identifier).hasMatch()) {
        return std::nullopt;
    }
    // Only ASCII gets past the pattern, so the conversion to Latin-1 loses nothing.
    QTimeZone zone(identifier.toLatin1());
    if (!zone.isValid()) {
        return std::nullopt;
    }
    return zone;
}

QTimeZone faceZone(const std::optional<QString> &option)
{
    if (option) {
        if (std::optional<QTimeZone> zone = zoneNamed(*option)) {
            return *zone;
        }
    }
    return QTimeZone::systemTimeZone();
}

QString digitalPattern(const QString &kind)
{
    return kind == "timeSeconds"_L1 ? u"HH:mm:ss"_s : u"h:mm a"_s;
}

QString defaultZoneLabel(const QString &systemZoneIdentifier)
{
    // Skipping empty parts keeps a trailing slash from producing an empty label.
    const QStringList pieces = systemZoneIdentifier.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return u"Local"_s;
    }
    return pieces.last();
}

QStringList flipCells(const QString &time)
{
    QStringList cells;
    // The colon gets a cell too: "9:41" gives four.
    for (const QChar character : time) {
        cells.append(QString(character));
    }
    return cells;
}

} // namespace ClockFaces
