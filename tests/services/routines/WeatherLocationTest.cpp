#include "services/routines/WeatherLocation.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QTest>
#include <limits>

using namespace std::chrono_literals;

namespace {

// A location source that answers only when the test says so, and notes what it was asked.
class FakeLocationSource : public LocationSource
{
public:
    QStringList log;
    Availability answer = Availability::enabled;

    QCoro::Task<Availability> availability() override { co_return answer; }
    void requestUpdate() override { log.append(QStringLiteral("request")); }
    void stopUpdates() override { log.append(QStringLiteral("stop")); }
};

double parsedNumber(const QString &text)
{
    return text == QLatin1String("nan") ? std::numeric_limits<double>::quiet_NaN() : text.toDouble();
}

// "47.5 8.5 acc=-1 age=120": a fix taken `age` seconds before `now`.
LocationFix parsedFix(const QString &text, const QDateTime &now)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    LocationFix fix;
    fix.coordinate = { parsedNumber(parts.at(0)), parsedNumber(parts.at(1)) };
    fix.timestamp = now;
    for (const QString &part : parts.mid(2)) {
        const QString value = part.section(QLatin1Char('='), 1);
        if (part.startsWith(QLatin1String("acc="))) {
            fix.horizontalAccuracy = parsedNumber(value);
        } else if (part.startsWith(QLatin1String("age="))) {
            fix.timestamp = now.addSecs(-value.toLongLong());
        }
    }
    return fix;
}

} // namespace

// The shared position of the weather widgets set to the current location, run as scripts of
// callers and source answers on a manual clock.
class WeatherLocationTest : public QObject
{
    Q_OBJECT

    ManualClock *m_clock = nullptr;
    std::chrono::steady_clock::time_point m_start;
    // Each caller's outcome as "seconds since the start: result".
    QMap<QString, QString> m_outcomes;

    int elapsed() const
    {
        return int(std::chrono::duration_cast<std::chrono::seconds>(m_clock->monotonic() - m_start).count());
    }

    QCoro::Task<> ask(WeatherLocation &location, QString caller, std::shared_ptr<Cancellation> cancellation)
    {
        QString outcome;
        try {
            QCoro::Task<Coordinate> locating = location.coordinate(cancellation);
            const Coordinate here = co_await locating;
            outcome = QStringLiteral("%1,%2").arg(here.latitude).arg(here.longitude);
        } catch (const TaskCancelled &) {
            outcome = QStringLiteral("cancelled");
        } catch (const DomainError &error) {
            outcome = error.message();
        }
        m_outcomes.insert(caller, QStringLiteral("%1: %2").arg(elapsed()).arg(outcome));
    }

private Q_SLOTS:
    // Steps: "ask A" (a caller; "ask A cancelled" one cancelled before), "cancel A", "fix …" (one
    // delivery of fixes, oldest first), "deny" and "break" (the source fails), "off" and "hung"
    // (the service is switched off or does not answer), "wait S" (seconds pass). A caller still
    // waiting when the object goes ends cancelled.
    void answersCallers_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QStringList>("asked");
        const QString here = "0: 47.5,8.5";
        const QString timedOut = "Location timed out. Try again or choose a city.";
        const QString notGranted
            = "Location access was not granted. Choose a city or enable access in Privacy settings.";
        const QString stopped = "The location service stopped answering. Try again or choose a city.";
        const QStringList once { "request", "stop" };

        QTest::newRow("two callers each ask; one fix answers both")
            << QStringList { "ask A", "ask B", "fix 47.5 8.5" } << QStringList { "A " + here, "B " + here }
            << QStringList { "request", "request", "stop" };
        QTest::newRow("a fix 1,799 s old is reused")
            << QStringList { "ask A", "fix 47.5 8.5", "wait 1799", "ask B" }
            << QStringList { "A " + here, "B 1799: 47.5,8.5" } << QStringList { "request", "stop", "stop" };
        QTest::newRow("at 1,800 s it is asked again")
            << QStringList { "ask A", "fix 47.5 8.5", "wait 1800", "ask B" }
            << QStringList { "A " + here, "B 1800: cancelled" } << QStringList { "request", "stop", "stop", "request" };
        QTest::newRow("a fix ages from when it was taken")
            << QStringList { "ask A", "fix 47.5 8.5 age=100", "wait 1700", "ask B" }
            << QStringList { "A " + here, "B 1700: cancelled" } << QStringList { "request", "stop", "stop", "request" };
        QTest::newRow("a fix taken 100 s before it came is reused for 1,699 s more")
            << QStringList { "ask A", "fix 47.5 8.5 age=100", "wait 1699", "ask B" }
            << QStringList { "A " + here, "B 1699: 47.5,8.5" } << QStringList { "request", "stop", "stop" };
        QTest::newRow("a source clock ahead does not keep a fix longer")
            << QStringList { "ask A", "fix 47.5 8.5 age=-3600", "wait 1800", "ask B" }
            << QStringList { "A " + here, "B 1800: cancelled" } << QStringList { "request", "stop", "stop", "request" };
        QTest::newRow("access taken back drops the cache")
            << QStringList { "ask A", "fix 47.5 8.5", "wait 1800", "ask B", "deny", "ask C" }
            << QStringList { "A " + here, "B 1800: Location access was not granted.", "C 1800: cancelled" }
            << QStringList { "request", "stop", "stop", "request", "stop", "request" };
        QTest::newRow("a refusal while nobody waits keeps the cache")
            << QStringList { "ask A", "fix 47.5 8.5", "deny", "ask B" }
            << QStringList { "A " + here, "B " + here } << QStringList { "request", "stop", "stop" };
        QTest::newRow("denied when asked; the time-out only stops")
            << QStringList { "ask A", "ask B", "deny", "wait 20" }
            << QStringList { "A 0: " + notGranted, "B 0: " + notGranted }
            << QStringList { "request", "request", "stop", "stop", "stop" };
        QTest::newRow("fixes of bad accuracy or 120 s old time out at 20 s")
            << QStringList { "ask A", "fix 47.5 8.5 acc=-1 | 47.5 8.5 age=120 | 47.5 8.5 acc=nan", "wait 19",
                             "wait 1" }
            << QStringList { "A 20: " + timedOut } << once;
        QTest::newRow("119 s old and no accuracy is taken")
            << QStringList { "ask A", "fix 47.5 8.5 age=119" } << QStringList { "A " + here } << once;
        QTest::newRow("an invalid newest fix hides a valid older one")
            << QStringList { "ask A", "fix 47.5 8.5 | 91 8.5", "wait 20" } << QStringList { "A 20: " + timedOut }
            << once;
        QTest::newRow("a latitude that is not a number")
            << QStringList { "ask A", "fix nan 8.5", "wait 20" } << QStringList { "A 20: " + timedOut } << once;
        QTest::newRow("a caller cancelled while waiting fails alone")
            << QStringList { "ask A", "ask B", "cancel A", "fix 47.5 8.5" }
            << QStringList { "A 0: cancelled", "B " + here } << QStringList { "request", "request", "stop" };
        QTest::newRow("a caller cancelled before asking asks nothing")
            << QStringList { "ask A cancelled" } << QStringList { "A 0: cancelled" } << QStringList {};
        QTest::newRow("a fix after every caller timed out is kept")
            << QStringList { "ask A", "wait 20", "fix 47.5 8.5", "ask B" }
            << QStringList { "A 20: " + timedOut, "B 20: 47.5,8.5" } << QStringList { "request", "stop", "stop" };
        QTest::newRow("a source failure reaches every waiting caller")
            << QStringList { "ask A", "ask B", "break" }
            << QStringList { "A 0: " + stopped, "B 0: " + stopped }
            << QStringList { "request", "request", "stop" };
        QTest::newRow("location switched off")
            << QStringList { "off", "ask A" }
            << QStringList { "A 0: Location Services are disabled. Choose a city or enable Location Services." }
            << QStringList {};
        QTest::newRow("a service that does not answer")
            << QStringList { "hung", "ask A" } << QStringList { "A 0: " + stopped } << QStringList {};
    }

    void answersCallers()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, asked);
        ManualClock clock;
        m_clock = &clock;
        m_start = clock.monotonic();
        m_outcomes.clear();
        auto owned = std::make_unique<FakeLocationSource>();
        FakeLocationSource &source = *owned;
        QHash<QString, std::shared_ptr<Cancellation>> cancellations;
        {
            WeatherLocation location(clock, std::move(owned));
            for (const QString &step : std::as_const(script)) {
                const QStringList words = step.split(QLatin1Char(' '));
                const QString verb = words.constFirst();
                if (verb == "ask") {
                    auto cancellation = std::make_shared<Cancellation>();
                    if (words.size() > 2) {
                        cancellation->cancel();
                    }
                    cancellations.insert(words.at(1), cancellation);
                    ask(location, words.at(1), cancellation);
                } else if (verb == "cancel") {
                    cancellations.value(words.at(1))->cancel();
                } else if (verb == "fix") {
                    QList<LocationFix> fixes;
                    for (const QString &fix : step.mid(4).split(QLatin1Char('|'))) {
                        fixes.append(parsedFix(fix, clock.now()));
                    }
                    Q_EMIT source.positionsUpdated(fixes);
                } else if (verb == "deny") {
                    Q_EMIT source.failed(LocationSource::Failure::accessDenied);
                } else if (verb == "break") {
                    Q_EMIT source.failed(LocationSource::Failure::stopped);
                } else if (verb == "off") {
                    source.answer = LocationSource::Availability::disabled;
                } else if (verb == "hung") {
                    source.answer = LocationSource::Availability::unresponsive;
                } else if (verb == "wait") {
                    clock.advance(std::chrono::seconds(words.at(1).toInt()));
                } else {
                    QFAIL(qPrintable("unknown step " + step));
                }
                // What was put off until after the current event.
                QCoreApplication::processEvents();
            }
            QCOMPARE(source.log, asked);
        }
        // Callers still waiting when the object goes end as cancelled.
        QStringList settled;
        for (auto it = m_outcomes.cbegin(); it != m_outcomes.cend(); ++it) {
            settled.append(it.key() + " " + it.value());
        }
        QCOMPARE(settled, outcomes);
    }

    void waitingCallersEndWithTheObject()
    {
        ManualClock clock;
        m_clock = &clock;
        m_start = clock.monotonic();
        m_outcomes.clear();
        {
            WeatherLocation location(clock, std::make_unique<FakeLocationSource>());
            ask(location, "A", {});
            QVERIFY(m_outcomes.isEmpty());
        }
        QCOMPARE(m_outcomes.value("A"), "0: cancelled");
        // Its time-out went with it.
        QCOMPARE(clock.pendingCount(), 0);
    }

    void withoutASourceEveryRequestFails()
    {
        ManualClock clock;
        m_clock = &clock;
        m_start = clock.monotonic();
        m_outcomes.clear();
        WeatherLocation location(clock, nullptr);
        ask(location, "A", {});
        QCOMPARE(m_outcomes.value("A"), "0: The location service stopped answering. Try again or choose a city.");
    }
};

QTEST_GUILESS_MAIN(WeatherLocationTest)
#include "WeatherLocationTest.moc"
