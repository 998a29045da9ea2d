#include "ui/tiles/clock/LocalTime.h"

#include <QByteArray>
#include <atomic>
#include <cstdlib>
#include <optional>

namespace LocalTime {

namespace {

constexpr qint64 localTimeMinute = 60'000;
constexpr qint64 localTimeDay = 86'400'000;

// Bumped by forget(); a kept offset of an older generation is stale.
std::atomic<quint64> localTimeGeneration { 0 };

// The offset of one minute on one thread, with what it was worked out under.
struct LocalTimeMinute
{
    qint64 minute = 0;
    // Absent when the minute holds a change of offset.
    std::optional<qint64> offset;
    quint64 generation = 0;
    bool hasZoneVariable = false;
    QByteArray zoneVariable;
    bool valid = false;
};

qint64 localTimeOffsetAt(qint64 msecs)
{
    return qint64(QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).offsetFromUtc()) * 1000;
}

// The floor of a division by a positive divisor, also for instants before 1970.
qint64 localTimeFloor(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

QTime timeOfDay(const QDateTime &instant)
{
    if (!instant.isValid()) {
        return {};
    }
    const qint64 msecs = instant.toMSecsSinceEpoch();
    const qint64 minute = localTimeFloor(msecs, localTimeMinute);
    const quint64 generation = localTimeGeneration.load(std::memory_order_acquire);
    // The TZ variable names the zone before the system's; reading it costs no file access.
    const char *zoneVariable = std::getenv("TZ");

    thread_local LocalTimeMinute kept;
    const bool same = kept.valid && kept.minute == minute && kept.generation == generation
        && kept.hasZoneVariable == (zoneVariable != nullptr)
        && (!zoneVariable || kept.zoneVariable == zoneVariable);
    if (!same) {
        const qint64 start = minute * localTimeMinute;
        const qint64 first = localTimeOffsetAt(start);
        const qint64 last = localTimeOffsetAt(start + localTimeMinute - 1);
        kept.minute = minute;
        kept.offset = first == last ? std::optional<qint64>(first) : std::nullopt;
        kept.generation = generation;
        kept.hasZoneVariable = zoneVariable != nullptr;
        kept.zoneVariable = zoneVariable ? QByteArray(zoneVariable) : QByteArray();
        kept.valid = true;
    }
    const qint64 offset = kept.offset ? *kept.offset : localTimeOffsetAt(msecs);
    const qint64 local = msecs + offset;
    return QTime::fromMSecsSinceStartOfDay(int(local - localTimeFloor(local, localTimeDay) * localTimeDay));
}

void forget()
{
    localTimeGeneration.fetch_add(1, std::memory_order_release);
}

} // namespace LocalTime
