/*
 * Runs the dock hand-over against real GSettings storage, with dconf-service as a child process
 * that tests can stop, freeze and resume. NativeDockState makes the change on the calling thread
 * and keeps recovery files in a data folder; DockHandOver does the work on its own thread and
 * reports through signals. The slots share the service and the stored values, so each begins by
 * setting the user values, and most compare the end state with a snapshot taken then. The cases
 * run from a plain round trip through crash recovery and refused records to a store that stops
 * answering.
 */
#include "GnomeDockSchema.h"
#include "HandOverChild.h"
#include "platform/gsettings/GSettingsKeys.h"
#include "services/diagnostics/MainThreadMonitor.h"
#include "services/handover/DockHandOver.h"
#include "services/handover/GnomeDockPreferences.h"
#include "support/PreferencesProbe.h"
#include "support/ProcessSignal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace GnomeDockSchema;

namespace {

// Compared in full with the exception text of NativeDockState and with the error that
// DockHandOver's applied signal carries as its second argument.
const QString gnomeHandOverSentence
    = "The desktop dock preferences could not be saved. Recovery data was retained if restoration failed.";
const QString gnomeInvalidSentence
    = "The saved desktop dock recovery file is invalid. It has been preserved.";

// The user values after a hand-over from `before`: the dock unfixed, auto-hiding without
// intellihide, with the given show delay; its position as it was.
QStringList handedOver(const QStringList &before, const QString &delay)
{
    // Only the position is taken from `before`; other entries are replaced by what the hand-over
    // sets. With { "dock-fixed=true", "dock-position='LEFT'" } and "1000.0" the result is
    // autohide=true, dock-fixed=false, dock-position='LEFT', intellihide=false, show-delay=1000.0.
    // The list comparison depends on order, so the keys must stay in the order userValues() gives
    // them.
    QString position = "dock-position=default";
    for (const QString &entry : before) {
        if (entry.startsWith("dock-position=")) {
            position = entry;
        }
    }
    return { "autohide=true", "dock-fixed=false", position, "intellihide=false", "show-delay=" + delay };
}

// Returns a null string when nothing is thrown, so comparing the result with an error sentence
// also fails if the action unexpectedly succeeds. Only exceptions derived from std::exception are
// caught.
QString gnomeErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// GNOME's dock through GSettings on dconf, with a schema of Dash to Dock's settings compiled for
// the test, on the private session bus the test runs in.
class GnomeDockHandOverTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_schemas;
    // One service for the whole run. A slot may stop it and start it again, which changes the
    // process id, so tests read the id just before they signal it.
    QProcess m_dconf;

    void startDconf()
    {
        HandOverChild::startService(m_dconf, "/usr/libexec/dconf-service", "ca.desrt.dconf");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase keeps the test slots from running, so without the private bus
        // none of them changes any settings.
        QVERIFY2(qEnvironmentVariableIsSet("HALVORN_PRIVATE_BUS"), "run under with-session-bus.sh");
        // Has to come before the first schema lookup, because GLib builds its default schema
        // source once, on first use.
        GnomeDockSchema::install(m_schemas.path());
        startDconf();
        QVERIFY(GSettingsKeys::isInstalled(dashToDock));
    }

    void cleanupTestCase() { HandOverChild::stopService(m_dconf, "ca.desrt.dconf"); }

    // Rows shared by the round trip and the crash test, which call this from their own _data
    // slots; Qt Test does not run a _data slot as a test. `delay` is the show delay expected after
    // the hand-over, 0.0 for swap and 1000.0 for the replacing layouts.
    void layouts_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("delay");
        QTest::newRow("swap over the defaults") << DockLayout::swap << QStringList() << "0.0";
        QTest::newRow("replace over a fixed dock")
            << DockLayout::replace
            << QStringList { "dock-fixed=true", "intellihide=true", "show-delay=0.5", "dock-position='LEFT'" }
            << "1000.0";
        QTest::newRow("replaceAutoHide over an auto-hiding dock")
            << DockLayout::replaceAutoHide << QStringList { "autohide=true", "dock-fixed=false" } << "1000.0";
    }

    void handsOverAndBack_data() { layouts_data(); }
    void handsOverAndBack()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QStringList, before);
        QFETCH(QString, delay);
        setUserValues(before);
        // Read back instead of reusing `before`, because userValues() also lists the keys left at
        // their default, while `before` names only the ones that were set.
        const QStringList original = userValues();
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));
        NativeDockState state(data.path(), preferences);

        state.apply(layout);
        QCOMPARE(userValues(), handedOver(before, delay));
        // Two files record the hand-over while it lasts, and both must be gone once the values are
        // back. One left behind would be taken for an interrupted hand-over at the next start.
        QVERIFY(QFile::exists(state.url()));
        QVERIFY(QFile::exists(state.desktopUrl()));
        // Nothing of our own is written on a desktop with a dock.
        QVERIFY(!QFile::exists(data.filePath("own")));

        // Fixed is the layout without a hand-over, so applying it puts the saved values back.
        state.apply(DockLayout::fixed);
        QCOMPARE(userValues(), original);
        QVERIFY(!QFile::exists(state.url()));
        QVERIFY(!QFile::exists(state.desktopUrl()));
    }

    void aCrashIsRecoveredAtTheNextStart_data() { layouts_data(); }
    void aCrashIsRecoveredAtTheNextStart()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QStringList, before);
        QFETCH(QString, delay);
        setUserValues(before);
        const QStringList original = userValues();
        QTemporaryDir data;

        HandOverChild::handOverAndDie(DesktopDock::Kind::gnome, layout, data.path());
        // The changed values outlive the process that made them, which leaves the recovery below
        // something to undo.
        QCOMPARE(userValues(), handedOver(before, delay));

        // The next start is on a desktop without a dock: the record still leads to GNOME's.
        DesktopDockPreferences preferences(DesktopDock::Kind::none, data.filePath("own"));
        // The constructor does the recovery itself: no apply or restore is called before the
        // original values are checked.
        NativeDockState next(data.path(), preferences);
        QCOMPARE(next.recoveryError(), std::nullopt);
        QCOMPARE(userValues(), original);
        QVERIFY(!QFile::exists(next.url()));
        QVERIFY(!QFile::exists(next.desktopUrl()));
    }

    void theRestoreModeGoesThroughTheRecordedDock()
    {
        setUserValues({ "dock-fixed=true", "show-delay=0.75" });
        const QStringList original = userValues();
        QTemporaryDir data;
        {
            // The inner scope destroys the state without a restore. The comparison after it shows
            // that destruction leaves the hand-over and its record in place for the separate
            // process to find.
            DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));
            NativeDockState state(data.path(), preferences);
            state.apply(DockLayout::replace);
        }
        QCOMPARE(userValues(), handedOver({}, "1000.0"));

        QProcess halvorn;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without a display or a desktop name in its environment, the program has to restore with
        // no window system and find the dock through the record alone.
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORM" }) {
            environment.remove(name);
        }
        halvorn.setProcessEnvironment(environment);
        halvorn.start(HALVORN_EXECUTABLE, { "--restore-dock", "--restore-dock-directory", data.path() });
        QVERIFY(halvorn.waitForFinished(20000));
        QCOMPARE(halvorn.exitCode(), 0);
        QCOMPARE(halvorn.readAllStandardOutput(),
                 QByteArray("Restored the desktop dock settings saved before Halvorn changed them.\n"));
        QCOMPARE(userValues(), original);
        // Checks the folder as a whole, so a leftover file of any name fails here, not just the
        // two recovery files.
        QCOMPARE(QDir(data.path()).entryList(QDir::Files), QStringList());
    }

    void theLargestShowDelayTheSchemaAllows()
    {
        setUserValues({}, rangedDock);
        QTemporaryDir data;
        // Used directly instead of through DesktopDockPreferences because it takes the schema to
        // work on.
        GnomeDockPreferences preferences(rangedDock);
        NativeDockState state(data.path(), preferences);
        state.apply(DockLayout::replace);
        // Replace writes 1000.0 to the other schema; here the upper limit of 2.0 is written
        // instead, since GSettings refuses a value outside its key's range.
        QVERIFY(userValues(rangedDock).contains("show-delay=2.0"));
        state.apply(DockLayout::swap);
        QVERIFY(userValues(rangedDock).contains("show-delay=0.0"));
        // Swap was applied on top of replace, yet the restore returns to the defaults from before
        // both. The first saved values must survive a change of layout, or 2.0 would come back as
        // the original delay.
        state.restore();
        QCOMPARE(userValues(rangedDock),
                 QStringList({ "autohide=default", "dock-fixed=default", "dock-position=default",
                               "intellihide=default", "show-delay=default" }));
    }

    // dconf-service gone: GSettings takes the change and drops it, so nothing reads back. The
    // dock never lost its values, so putting them back succeeds and leaves no recovery file to
    // block the next start.
    void aChangeThatDoesNotReadBackIsAFailedHandOver()
    {
        setUserValues({ "dock-fixed=true" });
        const QStringList original = userValues();
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));
        NativeDockState state(data.path(), preferences);

        HandOverChild::stopService(m_dconf, "ca.desrt.dconf");
        QCOMPARE(gnomeErrorOf([&] { state.apply(DockLayout::replace); }), gnomeHandOverSentence);
        // The service has to run again before the values are compared and the second hand-over is
        // made; later slots need it too.
        startDconf();
        QVERIFY(!state.current());
        QCOMPARE(userValues(), original);
        QVERIFY(!QFile::exists(state.url()));
        QVERIFY(!QFile::exists(state.desktopUrl()));
        // The next hand-over, with the store back, goes through.
        state.apply(DockLayout::replace);
        QCOMPARE(userValues(), handedOver({}, "1000.0"));
        state.restore();
        QCOMPARE(userValues(), original);
    }

    void aRecordTheDockCannotTakeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("record");
        // The values are GVariant text inside JSON strings, so "'soon'" is a string where
        // show-delay takes a number.
        QTest::newRow("text for a number") << QByteArray(
            R"({"backend": "gnome", "values": {"schema": "org.gnome.shell.extensions.dash-to-dock",)"
            R"( "keys": {"show-delay": "'soon'"}}})");
        // The value itself fits the schema, and the layouts above use it. It is refused because
        // the hand-over leaves the position alone, so no record of its own could contain it.
        QTest::newRow("a setting the hand-over never changes") << QByteArray(
            R"({"backend": "gnome", "values": {"schema": "org.gnome.shell.extensions.dash-to-dock",)"
            R"( "keys": {"dock-position": "'LEFT'"}}})");
        QTest::newRow("another schema")
            << QByteArray(R"({"backend": "gnome", "values": {"schema": "org.gnome.desktop.interface",)"
                          R"( "keys": {}}})");
        QTest::newRow("a desktop dock of no known kind")
            << QByteArray(R"({"backend": "cinnamon", "values": {}})");
        QTest::newRow("a third member") << QByteArray(R"({"backend": "gnome", "values": {}, "version": 2})");
        QTest::newRow("not JSON") << QByteArray("backend=gnome");
    }
    void aRecordTheDockCannotTakeIsRefused()
    {
        QFETCH(QByteArray, record);
        setUserValues({ "dock-fixed=false", "autohide=true" });
        const QStringList original = userValues();
        QTemporaryDir data;
        // The same plist accompanies all records, so the rows differ only in the JSON.
        PlistFile::write(
            data.filePath("native-dock-recovery.plist"),
            PropertyList::toBinary(QVariantMap { { "autohide", false }, { "autohide-delay", 0.5 } }));
        writeFile(data.filePath("desktop-dock-recovery.json"), record);
        DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));

        NativeDockState state(data.path(), preferences);
        QCOMPARE(state.recoveryError(), std::optional(gnomeInvalidSentence));
        // A refused record blocks new hand-overs as well, since saving fresh recovery data would
        // overwrite the preserved file. The user values stay as they were throughout.
        QCOMPARE(gnomeErrorOf([&] { state.apply(DockLayout::replace); }), gnomeInvalidSentence);
        QCOMPARE(userValues(), original);
        // Both files are set aside together under an .invalid name, even though the rows vary only
        // one of them.
        QVERIFY(state.setAsideInvalidFile());
        QVERIFY(QFile::exists(data.filePath("native-dock-recovery.plist.invalid")));
        QVERIFY(QFile::exists(data.filePath("desktop-dock-recovery.json.invalid")));
    }

    // dconf-service stopped (SIGSTOP): the hand-over waits for it only briefly and fails, and as
    // the values going back are not confirmed either, the recovery file stays. Once the service
    // answers again, the next start puts the values back.
    void aStoppedStoreHoldsTheHandOverUpBriefly()
    {
        setUserValues({ "dock-fixed=true" });
        const QStringList original = userValues();
        QTemporaryDir data;
        {
            DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));
            NativeDockState state(data.path(), preferences);
            const pid_t store = pid_t(m_dconf.processId());
            QVERIFY(signalProcess(store, SIGSTOP));
            // Declared after the state, so it is destroyed first: the service resumes before the
            // state goes away, and also when a failing check leaves the slot early. A service left
            // frozen would hold up the following slots.
            const auto resume = qScopeGuard([store] { signalProcess(store, SIGCONT); });
            QElapsedTimer handing;
            handing.start();
            QCOMPARE(gnomeErrorOf([&] { state.apply(DockLayout::replace); }), gnomeHandOverSentence);
            QVERIFY2(handing.elapsed() < 8000, "the hand-over waited for the stopped settings store");
            QVERIFY(!state.current());
            QVERIFY(QFile::exists(state.url()));
        }
        // Each call acts as a new start, replaying the recovery file in the constructor. It is
        // polled because the resumed service may need a while to answer; the file disappears only
        // after a replay that succeeded.
        const auto replayed = [&] {
            DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));
            const NativeDockState next(data.path(), preferences);
            return !next.recoveryError() && !QFile::exists(next.url());
        };
        QTRY_VERIFY_WITH_TIMEOUT(replayed(), 30000);
        QCOMPARE(userValues(), original);
    }

    // dconf-service stopped (SIGSTOP) when a layout is chosen: the change waits for the store,
    // quietly, giving it nothing more meanwhile, and is made once the store answers again.
    void aChangeWaitsForAStoppedStore()
    {
        setUserValues({ "dock-fixed=true" });
        const QStringList original = userValues();
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));
        DockHandOver handOver(data.path(), preferences);
        QSignalSpy started(&handOver, &DockHandOver::started);
        // Waiting for the worker's start first means that only the change itself meets the stopped
        // store.
        QVERIFY(started.wait(20000));
        const pid_t store = pid_t(m_dconf.processId());
        QVERIFY(signalProcess(store, SIGSTOP));
        const auto resume = qScopeGuard([store] { signalProcess(store, SIGCONT); });
        QSignalSpy applied(&handOver, &DockHandOver::applied);
        QSignalSpy waiting(&handOver, &DockHandOver::waitingChanged);

        handOver.apply(DockLayout::replace);
        QVERIFY(applied.wait(20000));
        // The first attempt reports its failure, and the layout is then kept as the one being
        // waited for.
        QCOMPARE(applied.first().at(1).value<std::optional<QString>>(), std::optional(gnomeHandOverSentence));
        QCOMPARE(handOver.waitingFor(), std::optional(DockLayout::replace));
        QCOMPARE(waiting.size(), 1);
        // Retries against the stopped store settle without another applied signal, so the count
        // below stays at 1 and the same error is not reported again and again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            handOver.retry();
            QTRY_VERIFY(handOver.isSettled());
        }
        QCOMPARE(applied.size(), 1);
        QCOMPARE(handOver.waitingFor(), std::optional(DockLayout::replace));

        // The guard sends SIGCONT a second time at the end of the slot, which has no effect on a
        // process already running.
        QVERIFY(signalProcess(store, SIGCONT));
        const auto retried = [&] {
            handOver.retry();
            return !handOver.waitingFor();
        };
        QTRY_VERIFY_WITH_TIMEOUT(retried(), 30000);
        QCOMPARE(applied.size(), 2);
        QCOMPARE(applied.last().at(1).value<std::optional<QString>>(), std::nullopt);
        QCOMPARE(handOver.current(), std::optional(DockLayout::replace));
        QCOMPARE(userValues(), handedOver({}, "1000.0"));
        // An empty result means the original values went back within the three seconds allowed.
        QCOMPARE(handOver.finish(std::chrono::seconds(3)), std::nullopt);
        QCOMPARE(userValues(), original);
    }

    // Replace in place, dconf-service stopped, then Fixed and Replace again: what the store was
    // given for Fixed lands once it answers, and Replace, the last choice, is made after it.
    void theLastChoiceWinsOverWhatAStoppedStoreTakesLate()
    {
        setUserValues({ "dock-fixed=true" });
        const QStringList original = userValues();
        QTemporaryDir data;
        DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));
        DockHandOver handOver(data.path(), preferences);
        QSignalSpy applied(&handOver, &DockHandOver::applied);
        handOver.apply(DockLayout::replace);
        QTRY_VERIFY_WITH_TIMEOUT(applied.size() == 1, 20000);
        QCOMPARE(handOver.current(), std::optional(DockLayout::replace));

        const pid_t store = pid_t(m_dconf.processId());
        QVERIFY(signalProcess(store, SIGSTOP));
        const auto resume = qScopeGuard([store] { signalProcess(store, SIGCONT); });
        handOver.apply(DockLayout::fixed);
        QTRY_VERIFY_WITH_TIMEOUT(applied.size() == 2, 20000);
        QCOMPARE(handOver.waitingFor(), std::optional(DockLayout::fixed));
        // Replace was the layout in place before the store stopped, but it cannot be skipped as
        // unchanged: the writes for Fixed may still land and undo it. waitingFor() then holds only
        // the newest choice.
        handOver.apply(DockLayout::replace);
        QTRY_VERIFY_WITH_TIMEOUT(applied.size() == 3 && handOver.isSettled(), 20000);
        QCOMPARE(handOver.waitingFor(), std::optional(DockLayout::replace));

        QVERIFY(signalProcess(store, SIGCONT));
        const auto retried = [&] {
            handOver.retry();
            return handOver.isSettled() && !handOver.waitingFor();
        };
        QTRY_VERIFY_WITH_TIMEOUT(retried(), 30000);
        QCOMPARE(handOver.current(), std::optional(DockLayout::replace));
        QCOMPARE(applied.last().at(1).value<std::optional<QString>>(), std::nullopt);
        QCOMPARE(userValues(), handedOver({}, "1000.0"));
        QCOMPARE(handOver.finish(std::chrono::seconds(3)), std::nullopt);
        QCOMPARE(userValues(), original);
    }

    // dconf-service stopped (SIGSTOP): the hand-over waits for it on its own thread, and the main
    // thread, probed every 10 ms, answers as ever. On the main thread the same hand-over stops it
    // for the second the settings store is waited for. Quitting puts the values back within its
    // bound, or leaves the recovery file for the next start.
    void aStoppedStoreNeverStallsTheMainThread()
    {
        setUserValues({ "dock-fixed=true" });
        const QStringList original = userValues();
        QTemporaryDir data;
        const pid_t store = pid_t(m_dconf.processId());
        // Covers both halves of the slot, so the service is resumed whichever check ends it.
        const auto resume = qScopeGuard([store] { signalProcess(store, SIGCONT); });

        // The same hand-over made on the main thread, measured the same way.
        double onTheMainThread = 0;
        // A folder of its own keeps the recovery file of this first half out of the second.
        QTemporaryDir other;
        {
            DesktopDockPreferences preferences(DesktopDock::Kind::gnome, other.filePath("own"));
            NativeDockState state(other.path(), preferences);
            QVERIFY(signalProcess(store, SIGSTOP));
            // The interval is in seconds: 0.01 is a probe every 10 ms.
            MainThreadMonitor monitor(0.01);
            monitor.start();
            // The waits before and after let the event loop run, so the probe has an answer from
            // either side of the blocking call and can measure the gap between them.
            QTest::qWait(50);
            QCOMPARE(gnomeErrorOf([&] { state.apply(DockLayout::replace); }), gnomeHandOverSentence);
            QTest::qWait(50);
            monitor.stop();
            onTheMainThread = monitor.report().value("maxStallMs");
            QVERIFY(signalProcess(store, SIGCONT));
        }
        // Nothing was given to the store that had not taken the change: the next start puts the
        // values back once it runs again.
        const auto replayed = [&] {
            DesktopDockPreferences preferences(DesktopDock::Kind::gnome, other.filePath("own"));
            const NativeDockState next(other.path(), preferences);
            return !next.recoveryError() && !QFile::exists(next.url());
        };
        QTRY_VERIFY_WITH_TIMEOUT(replayed(), 30000);
        QCOMPARE(userValues(), original);

        DesktopDockPreferences preferences(DesktopDock::Kind::gnome, data.filePath("own"));
        DockHandOver handOver(data.path(), preferences);
        QSignalSpy started(&handOver, &DockHandOver::started);
        QVERIFY(started.wait(20000));
        QVERIFY(signalProcess(store, SIGSTOP));
        MainThreadMonitor monitor(0.01);
        monitor.start();
        QSignalSpy applied(&handOver, &DockHandOver::applied);
        handOver.apply(DockLayout::replace);
        QVERIFY(applied.wait(20000));
        QCOMPARE(applied.first().at(1).value<std::optional<QString>>(), std::optional(gnomeHandOverSentence));
        QVERIFY(!handOver.current());
        monitor.stop();
        const double onItsThread = monitor.report().value("maxStallMs");
        qInfo() << "longest stall of the main thread with dconf stopped:" << onItsThread
                << "ms with the hand-over on its thread," << onTheMainThread << "ms on the main thread";
        QVERIFY2(onItsThread < 100, qPrintable(QString::number(onItsThread)));
        // Guards the check above: a monitor that measured nothing would report 0 and pass the
        // limit of 100 ms, so it must first be seen to catch the blocking hand-over.
        QVERIFY2(onTheMainThread >= 500, "the probe did not see the main thread held up");

        // Neither the values going back nor their confirmation reach the stopped store: quitting
        // waits for them only up to its bound, and the recovery file stays.
        QElapsedTimer quitting;
        quitting.start();
        // A value here is an error, the opposite of the finish() calls above that return nullopt.
        // The time check allows two seconds beyond the three-second bound.
        QVERIFY(handOver.finish(std::chrono::seconds(3)));
        QVERIFY2(quitting.elapsed() < 5000, "quitting waited for the stopped settings store");
        QVERIFY(QFile::exists(data.filePath("native-dock-recovery.plist")));
    }
};

HANDOVER_TEST_MAIN(GnomeDockHandOverTest)
#include "GnomeDockHandOverTest.moc"
