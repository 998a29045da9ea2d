#pragma once

#include "model/common/Coordinate.h"
#include "platform/LocationSource.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <chrono>
#include <exception>
#include <list>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

class Cancellation;
class Clock;
class ScheduledWork;

// Where this computer is, for the weather widgets set to "current": each caller asks the source,
// the first position to come answers every caller waiting at the time, a position is reused for
// half an hour, and each caller gives up after 20 seconds. Failures are DomainError sentences that say what
// to do, or TaskCancelled for a caller whose refresh was cancelled. Main thread only.
class WeatherLocation : public QObject
{
    Q_OBJECT

public:
    // `source` may be null when no location service can be loaded; every request then fails.
    WeatherLocation(Clock &clock, std::unique_ptr<LocationSource> source, QObject *parent = nullptr);
    // Callers still waiting end with TaskCancelled.
    ~WeatherLocation() override;

    // The current coordinate. A cancelled `cancellation` makes this caller alone fail with
    // TaskCancelled, at once if it is cancelled already (then nothing is asked).
    QCoro::Task<Coordinate> coordinate(std::shared_ptr<Cancellation> cancellation = {});

private:
    using Result = std::variant<Coordinate, std::exception_ptr>;
    struct Waiter;
    class Waiting;
    struct TimeOut;
    // What the last request taught about this program's access to the location.
    enum class Access { unknown, granted, denied };

    // Every waiting caller gets the result; the source stops.
    void complete(const Result &result);
    // One caller gets its result, when it still waits.
    void finish(const QUuid &id, const Result &result);
    // Resumes a caller taken from the waiting ones with its result.
    void hand(Waiter &waiter, const Result &result);
    void timeOut(const QUuid &id);
    void positionsUpdated(const QList<LocationFix> &fixes);
    void sourceFailed(LocationSource::Failure kind);

    Clock &m_clock;
    std::unique_ptr<LocationSource> m_source;
    QHash<QUuid, std::shared_ptr<Waiter>> m_requests;
    Access m_access = Access::unknown;
    std::optional<Coordinate> m_cached;
    // When the cached position arrived, on this computer's clock: a source whose clock runs
    // ahead must not keep one place for ever.
    std::chrono::steady_clock::time_point m_cachedAt;
    std::list<TimeOut> m_timeOuts;
};
