/*
 * Exercises how AppStore refreshes remote widgets, with fake loaders in place of real services.
 * Most of these loaders record the request and then suspend on a gate signal, so a test decides
 * when answers arrive and can act while a refresh is in flight. The usual order is to install the
 * loaders, create the store, refresh, open the gate through settle() and compare what
 * store.remote() holds for the widget's id. The last test goes without the fakes: it reads from a
 * local HTTPS server that never answers and closes the store meanwhile.
 */
#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ServiceHTTPError.h"
#include "support/HttpsTestServer.h"
#include "support/TestStore.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <qcoro/qcorosignal.h>

using namespace std::chrono_literals;

namespace {

// Holds every loader call until the test opens it.
class RefreshGate : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void opened();
};

RemoteValue valueWithText(const QString &text)
{
    RemoteValue value;
    value.value = text;
    value.subtitle = "fresh";
    return value;
}

// Each call makes a new id, and results are looked up by id, so a test has to keep the returned
// widget to find its outcome.
DockWidget refreshingWidget(const QString &kind, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, {}, std::move(options) };
}

} // namespace

// Qt Test runs all slots on one instance, so the members below outlive each test and each data
// row; installLoaders() resets them.
class AppStoreRefreshTest : public QObject
{
    Q_OBJECT

    // What the fake loaders saw, and how they answer.
    int m_calls = 0;
    // One entry per loader call, in call order. The coordinate and perplexity loaders add an entry
    // here without raising m_calls.
    QStringList m_requests;
    // Gets the call's number, counted from 1, and may throw to make the loader fail. It is read
    // only after the gate opens, so replacing it changes the answer of calls that are already
    // waiting.
    std::function<RemoteValue(int call)> m_answer;

    // Resets the counters and the default answer, so a test that wants its own m_answer sets it
    // afterwards. The loaders keep a reference to the gate, and their captures live in the lambda
    // objects rather than in the coroutine frames, so a stored loader has to outlive its suspended
    // calls.
    void installLoaders(TestStore &t, RefreshGate &gate)
    {
        m_calls = 0;
        m_requests.clear();
        m_answer = [](int call) { return valueWithText(QString("call %1").arg(call)); };
        // The number is taken before the wait: two overlapping calls stay 1 and 2 even though a
        // single signal resumes both.
        t.environment.loaders.metric = [this, &gate](DockWidget w) -> QCoro::Task<RemoteValue> {
            const int call = ++m_calls;
            m_requests.append("metric " + w.kind);
            co_await qCoro(&gate, &RefreshGate::opened);
            co_return m_answer(call);
        };
        t.environment.loaders.weather
            = [this, &gate](QString city, bool fahrenheit) -> QCoro::Task<RemoteValue> {
            const int call = ++m_calls;
            m_requests.append(QString("weather %1 %2").arg(city, fahrenheit ? "F" : "C"));
            co_await qCoro(&gate, &RefreshGate::opened);
            co_return m_answer(call);
        };
        // Answers without the gate. It runs after the coordinate loader, which uses up the one
        // signal settle() sends; a second wait here would never end.
        t.environment.loaders.forecast
            = [this](double lat, double lon, QString city, bool) -> QCoro::Task<RemoteValue> {
            const int call = ++m_calls;
            m_requests.append(QString("forecast %1 %2 %3").arg(lat).arg(lon).arg(city));
            co_return m_answer(call);
        };
        t.environment.loaders.coordinate = [this, &gate]() -> QCoro::Task<Coordinate> {
            m_requests.append("coordinate");
            co_await qCoro(&gate, &RefreshGate::opened);
            co_return Coordinate { 47.5, 8.5 };
        };
        // Neither waits nor counts, and ignores m_answer, so a test can see this call only through
        // m_requests.
        t.environment.loaders.perplexity = [this]() -> QCoro::Task<RemoteValue> {
            m_requests.append("perplexity");
            co_return valueWithText("session");
        };
    }

    // Lets started jobs reach their loaders, then answers them.
    static void settle(RefreshGate &gate)
    {
        // The signal is not remembered: a loader that reaches its co_await after the emit stays
        // suspended. The wait before it lets jobs get that far, the one after lets resumed loaders
        // finish and the store publish.
        QTest::qWait(20);
        Q_EMIT gate.opened();
        QTest::qWait(20);
    }

private Q_SLOTS:
    void onlyTheLatestOfTwoRefreshesPublishes()
    {
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        AppStore &store = t.create();
        const DockWidget w = refreshingWidget("analyticsGitHub", { { "endpoint", "https://example.org" } });

        store.refresh(w);
        // Checked before the event loop runs again, so refresh() itself has to set the
        // placeholder.
        QVERIFY(store.remote().value(w.id).loading);
        QCOMPARE(store.remote().value(w.id).subtitle, QStringLiteral("Updating…"));
        // Lets the first job enter its loader, so that the second refresh overtakes a call that is
        // really waiting. The count of 2 below confirms it.
        QTest::qWait(20);
        store.refresh(w);
        settle(gate);
        QCOMPARE(m_calls, 2);
        const RemoteValue shown = store.remote().value(w.id);
        QCOMPARE(shown.value, QStringLiteral("call 2"));
        QVERIFY(!shown.loading && !shown.failed);
    }

    void anOvertakenTokenRefreshPublishesNoFailure()
    {
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        // The loader ends in a cancellation instead of an error. The store must not turn that into
        // a failure, so the placeholder from refresh() is still there after the gate opens.
        m_answer = [](int) -> RemoteValue { throw TaskCancelled {}; };
        AppStore &store = t.create();
        const DockWidget w
            = refreshingWidget("gmailLatest", { { "endpoint", "https://gmail.googleapis.com/gmail/v1" } });
        store.refresh(w);
        settle(gate);
        const RemoteValue shown = store.remote().value(w.id);
        QVERIFY(!shown.failed);
        QCOMPARE(shown.subtitle, QStringLiteral("Updating…"));
    }

    // A refresh shows the widget as updating at once, keeping only its figure text: the detail
    // line, figures, rows, quotas and forecast of the last answer go until the new one comes.
    void loadingKeepsOnlyTheFigureText()
    {
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        // Fills the fields that are checked for emptiness below; left unset here, they would pass
        // those checks without proving anything.
        m_answer = [](int call) {
            RemoteValue value = valueWithText(QString("call %1").arg(call));
            value.symbol = "chart.bar";
            value.detail = "Last event 09:20";
            value.numbers = { 1, 2 };
            value.metrics = { { "Sales", "12" } };
            value.rows = { { "1", "AAPL", "189.20", std::nullopt } };
            value.usageWindows = { UsageWindow { "five", "5 hours", 20, std::nullopt, std::nullopt } };
            value.weather = WeatherSnapshot();
            return value;
        };
        AppStore &store = t.create();
        const DockWidget w = refreshingWidget("stockWatchlist", { { "endpoint", "https://example.org" } });
        store.refresh(w);
        settle(gate);
        const RemoteValue answered = store.remote().value(w.id);

        // Created after the first answer, so it counts only the second refresh: exactly one
        // publication, made before refresh() returns.
        QSignalSpy published(&store, &AppStore::remoteChanged);
        store.refresh(w);
        QCOMPARE(published.count(), 1);
        const RemoteValue loading = store.remote().value(w.id);
        QVERIFY(loading.loading && !loading.failed);
        QCOMPARE(loading.value, answered.value);
        QCOMPARE(loading.subtitle, QStringLiteral("Updating…"));
        // The placeholder brings its own symbol, which replaces the "chart.bar" of the last
        // answer.
        QCOMPARE(loading.symbol, QStringLiteral("cloud.sun.fill"));
        QCOMPARE(loading.updated, t.clock.now());
        QVERIFY(loading.detail.isEmpty() && loading.numbers.isEmpty() && loading.metrics.isEmpty());
        QVERIFY(loading.rows.isEmpty() && loading.usageWindows.isEmpty() && !loading.weather);

        // A failure carries none of them either.
        m_answer = [](int) -> RemoteValue { throw DomainError::invalid("Gone."); };
        // The second refresh is still waiting at the gate, so it picks up the throwing answer set
        // just above; no third refresh is needed.
        settle(gate);
        const RemoteValue failed = store.remote().value(w.id);
        QVERIFY(failed.failed);
        QCOMPARE(failed.value, answered.value);
        QVERIFY(failed.rows.isEmpty() && failed.numbers.isEmpty() && failed.usageWindows.isEmpty());
    }

    void rateLimitHoldsTheWidgetBack_data()
    {
        QTest::addColumn<bool>("withRetryAfter");
        // The expected hold: the 120 seconds the answer asks for, or 300 when it names no time.
        QTest::addColumn<int>("holdSeconds");
        // The wall clock set during the wait, which the wait does not go by.
        QTest::addColumn<qint64>("clockSet");
        QTest::newRow("Retry-After 120") << true << 120 << qint64(0);
        QTest::newRow("no Retry-After") << false << 300 << qint64(0);
        // The last column is in milliseconds, so -3'600'000 is one hour back.
        QTest::newRow("Retry-After 120, the clock set back an hour") << true << 120 << qint64(-3'600'000);
        QTest::newRow("Retry-After 120, the clock set forward a day") << true << 120 << qint64(86'400'000);
        QTest::newRow("no Retry-After, the clock set back an hour") << false << 300 << qint64(-3'600'000);
    }

    void rateLimitHoldsTheWidgetBack()
    {
        QFETCH(bool, withRetryAfter);
        QFETCH(int, holdSeconds);
        QFETCH(qint64, clockSet);
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        AppStore &store = t.create();
        const DockWidget w = refreshingWidget("analyticsGitHub", { { "endpoint", "https://example.org" } });

        store.refresh(w);
        settle(gate);
        QCOMPARE(store.remote().value(w.id).value, QStringLiteral("call 1"));

        // Retry-After is given as a point in time, so the start is noted once and used both for
        // the answer and for the expected retry time.
        const QDateTime answeredAt = t.clock.now();
        // Refers to locals of this test, so it must not be called once the test has returned. It
        // is replaced below, and by installLoaders() if the test stops early.
        m_answer = [&](int) -> RemoteValue {
            throw ServiceHTTPError(429,
                                   withRetryAfter ? std::optional(answeredAt.addSecs(120)) : std::nullopt);
        };
        store.refresh(w);
        settle(gate);
        QCOMPARE(store.retryAt(w.id), answeredAt.addSecs(holdSeconds));
        const RemoteValue failed = store.remote().value(w.id);
        QVERIFY(failed.failed);
        QCOMPARE(failed.value, QStringLiteral("call 1")); // the figure survives
        QCOMPARE(failed.subtitle,
                 ServiceHTTPError::description(429, withRetryAfter ? store.retryAt(w.id) : std::nullopt));

        // Held back: no placeholder, no call.
        t.clock.advance(std::chrono::seconds(holdSeconds / 2));
        // Moves the wall clock halfway through the hold. A day forward puts it far past the retry
        // time and an hour back well before it, so a hold measured by it would end early or
        // overrun.
        t.clock.stepWallClock(std::chrono::milliseconds(clockSet));
        // Stops one second short of the end: 60 + 59 = 119 of 120 seconds, or 150 + 149 = 299 of
        // 300.
        t.clock.advance(std::chrono::seconds(holdSeconds - holdSeconds / 2 - 1));
        store.refresh(w);
        // Still the old failure right after refresh(), where a started refresh would already show
        // its placeholder.
        QVERIFY(store.remote().value(w.id).failed);
        settle(gate);
        QCOMPARE(m_calls, 2);

        // At the retry time it goes ahead, and success clears the hold.
        t.clock.advance(1s);
        m_answer = [](int call) { return valueWithText(QString("call %1").arg(call)); };
        store.refresh(w);
        settle(gate);
        QCOMPARE(store.remote().value(w.id).value, QStringLiteral("call 3"));
        // Without a cleared hold, the widget would keep a retry time although its last refresh
        // succeeded.
        QVERIFY(!store.retryAt(w.id));
    }

    void otherFailuresPublishTheirMessage()
    {
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        m_answer
            = [](int) -> RemoteValue { throw DomainError::invalid("Connect this widget in its settings."); };
        AppStore &store = t.create();
        const DockWidget w = refreshingWidget("analyticsGitHub");
        store.refresh(w);
        settle(gate);
        const RemoteValue failed = store.remote().value(w.id);
        QVERIFY(failed.failed && !failed.loading);
        // This widget never had an answer, so there is no earlier figure for the failure to carry
        // on.
        QVERIFY(!failed.value);
        QCOMPARE(failed.subtitle, QStringLiteral("Connect this widget in its settings."));
        // Only the rate limit case above sets a retry time; a plain domain error leaves the widget
        // free to refresh again.
        QVERIFY(!store.retryAt(w.id));
    }

    void changedSettingsDropTheAnswerInFlight()
    {
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        DockWidget w = refreshingWidget("weatherCurrent", { { "city", "Bern" } });
        c.profiles[0].widgets.append(w);
        store.setConfig(c);

        store.refresh(w);
        QTest::qWait(20);
        // The call for Bern is waiting at the gate when the city changes. Its answer must not
        // appear under the new setting.
        w.options.insert("city", "Basel");
        store.update(w);
        settle(gate);
        QVERIFY(store.remote().value(w.id).loading); // the placeholder stays
    }

    void loaderChoice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("options");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("weather by city")
            << "weatherForecast" << QVariantMap { { "city", "Bern" } } << QStringList { "weather Bern C" };
        QTest::newRow("today clock takes the weather path")
            << "todayClock" << QVariantMap { { "city", "Oslo" } } << QStringList { "weather Oslo C" };
        // Two steps in a fixed order: the coordinate 47.5, 8.5 from the fake loader is passed on
        // to the forecast, with a fixed label in place of a city.
        QTest::newRow("current location")
            << "weatherCurrent" << QVariantMap { { "weatherLocation", "current" } }
            << QStringList { "coordinate", "forecast 47.5 8.5 Current location" };
        QTest::newRow("perplexity session")
            << "perplexityUsage" << QVariantMap { { "connectionMode", "perplexitySession" } }
            << QStringList { "perplexity" };
        QTest::newRow("perplexity otherwise")
            << "perplexityUsage" << QVariantMap { { "connectionMode", "native" } }
            << QStringList { "metric perplexityUsage" };
        QTest::newRow("service") << "revenueStripe" << QVariantMap {}
                                 << QStringList { "metric revenueStripe" };
    }

    void loaderChoice()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, options);
        QFETCH(QStringList, requests);
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        AppStore &store = t.create();
        DockWidget w = refreshingWidget(kind);
        for (auto it = options.begin(); it != options.end(); ++it) {
            w.options.insert(it.key(), it.value().toString());
        }
        store.refresh(w);
        settle(gate);
        // Compares the whole list, so an extra call or a different order fails as well as a wrong
        // loader.
        QCOMPARE(m_requests, requests);
        QVERIFY(!store.remote().value(w.id).loading);
    }

    void cancelledLocationRequestsNoForecast()
    {
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        DockWidget w = refreshingWidget("weatherCurrent", { { "weatherLocation", "current" } });
        c.profiles[0].widgets.append(w);
        store.setConfig(c);
        store.refresh(w);
        // Brings the job to the point where it waits for the location, so the update below
        // interrupts it between its two steps.
        QTest::qWait(20);
        w.title = "Here";
        store.update(w); // cancels the job while the location is pending
        settle(gate);
        // A job that carried on after the location would have added a forecast entry.
        QCOMPARE(m_requests, QStringList { "coordinate" });
    }

    void refreshAllPicksConfiguredRemoteWidgets()
    {
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        c.profiles[0].widgets = {
            refreshingWidget("weatherCurrent", { { "city", " " } }),
            refreshingWidget("weatherWind"),
            refreshingWidget("analyticsGitHub"),
            refreshingWidget("analyticsGitHub", { { "endpoint", "https://example.org" } }),
            refreshingWidget("claudePlanUsage", { { "connectionMode", "claudeActivity" } }),
            refreshingWidget("todayClock", { { "weatherLocation", "current" } }),
            refreshingWidget("cpu", { { "endpoint", "https://example.org" } }),
        };
        c.profiles.append(DockProfile {
            QUuid::createUuid(), "Other", { refreshingWidget("revenueStripe", { { "endpoint", "x" } }) } });
        store.setConfig(c);
        store.refreshAll();
        const QList<DockWidget> &ws = store.config().profiles[0].widgets;
        // Matches the widgets above by position. A blank city still counts as configured, while a
        // missing one does not; the GitHub widget needs its endpoint, the claudeActivity mode does
        // without, and "cpu" is left out even with one.
        const QList<bool> refreshed { true, false, false, true, true, true, false };
        for (int i = 0; i < ws.size(); ++i) {
            // An entry exists as soon as a refresh starts, because the placeholder is published at
            // once, so no wait is needed before this check.
            QVERIFY2(store.remote().contains(ws[i].id) == refreshed[i], qPrintable(ws[i].kind));
        }
        // The widget in the second profile has an endpoint too, so it is skipped for its profile
        // and not for its settings.
        QVERIFY(!store.remote().contains(store.config().profiles[1].widgets[0].id));
        settle(gate);
    }

    // A refresh of many widgets starts a few jobs per pass of the event loop, and in the end
    // every one of them.
    void largeRefreshStartsEveryJob()
    {
        TestStore t;
        RefreshGate gate;
        installLoaders(t, gate);
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        c.profiles[0].widgets.clear();
        for (int i = 0; i < 25; ++i) {
            c.profiles[0].widgets.append(
                refreshingWidget("analyticsGitHub", { { "endpoint", "https://example.org" } }));
        }
        store.setConfig(c);
        store.refreshAll();
        // The event loop has not run since refreshAll(), so no loader may have been called yet.
        QCOMPARE(m_calls, 0);
        // The gate is still shut, so all 25 calls have to be waiting together. If later jobs
        // started only after earlier ones were answered, this would time out.
        QTRY_COMPARE(m_calls, 25);
        settle(gate);
        for (const DockWidget &w : store.config().profiles[0].widgets) {
            QVERIFY(!store.remote().value(w.id).loading);
        }
    }

    // The store's own reader runs on its service thread: a store closed while a reading there
    // still waits for its answer stops the thread and publishes nothing.
    void closingTheStoreStopsAWaitingReading()
    {
        HttpsTestServer server;
        QVERIFY(server.isListening());
        // Never answers.
        server.setHandler([](QSslSocket &, const HttpsTestServer::Request &) {});
        // Held by pointer so that the test can destroy the store at a chosen moment, while the
        // server and the spy live on.
        auto t = std::make_unique<TestStore>();
        AppStore &store = t->create();
        const DockWidget w
            = refreshingWidget("analyticsGitHub", { { "endpoint", server.url("/stats").toString() } });
        QSignalSpy changes(&store, &AppStore::remoteChanged);
        store.refresh(w);
        // Once the server has the request, the reading is known to be waiting for its answer.
        QTRY_COMPARE(server.requests().size(), 1);
        t.reset();
        // The one change is the placeholder published by refresh(); closing the store must add no
        // failure or result to it.
        QCOMPARE(changes.size(), 1);
    }
};

// Runs without a GUI but still provides the application object and event loop that the waits and
// coroutines depend on.
QTEST_GUILESS_MAIN(AppStoreRefreshTest)
#include "AppStoreRefreshTest.moc"
