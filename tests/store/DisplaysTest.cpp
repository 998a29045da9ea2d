/*
 * Tests which widgets a display shows, how displays are pinned to profiles, and how the list of
 * running apps reaches the dock. Configurations have an active profile and a second one, and a pin
 * maps a display name to a profile's UUID as text. Lists of running apps enter through apply(),
 * which publishes them at once or, after holdRunningApps(), keeps the latest one waiting. The hold
 * tests move the test store's clock or freeze its date, while signal counters show what was
 * announced. Counters are attached after the setup calls, so only the step under test is counted.
 */
#include "model/common/JsonReader.h"
#include "store/AppStore.h"
#include "support/MetaTypes.h"
#include "support/OperationsFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Joins the one-letter titles, so that a single comparison such as "aPb" checks both the selection
// and the order.
QString displayedTitles(const QList<DockWidget> &widgets)
{
    QString joined;
    for (const DockWidget &w : widgets) {
        joined += w.title;
    }
    return joined;
}

// Derives the name from the process id, so two calls with the same arguments give equal apps.
// Without a path the app stands for one that has no desktop entry.
RunningApp displaysApp(qint32 pid, const QString &path = {})
{
    RunningApp running;
    running.pid = pid;
    running.name = QStringLiteral("App %1").arg(pid);
    running.bundlePath = path;
    return running;
}

// Reduces a list to its process ids in order, as the tests care about which apps are listed and
// where.
QList<qint32> pids(const QList<RunningApp> &apps)
{
    QList<qint32> list;
    for (const RunningApp &running : apps) {
        list.append(running.pid);
    }
    return list;
}

// An active profile and a second one, each given as widgets.
DockConfiguration displaysConfiguration(const QList<DockWidget> &active, const QList<DockWidget> &other = {})
{
    DockConfiguration config;
    // The second profile is not active, so its widgets can only show up through a pin.
    config.profiles = { DockProfile { QUuid::createUuid(), QStringLiteral("Active"), active },
                        DockProfile { QUuid::createUuid(), QStringLiteral("Other"), other } };
    // Copied from the list after the profile is built, because its id is random.
    config.activeProfileID = config.profiles.first().id;
    return config;
}

} // namespace

class DisplaysTest : public OperationsFixture
{
    Q_OBJECT

private Q_SLOTS:
    void displayedWidgets_data()
    {
        QTest::addColumn<std::optional<bool>>("showPinnedWindows");
        QTest::addColumn<std::optional<QString>>("display");
        QTest::addColumn<QString>("shown");

        // Empty optionals with a declared type, since a value streamed into a row must have
        // exactly the type of its column.
        const std::optional<bool> none;
        const std::optional<QString> noDisplay;
        // The pinned window "P" is filtered out while the other widgets keep their order.
        QTest::newRow("pinned windows hidden") << std::optional<bool>(false) << noDisplay << "ab";
        QTest::newRow("pinned windows shown") << std::optional<bool>(true) << noDisplay << "aPb";
        // A configuration without desktop options shows pinned windows, the same as the option set
        // to true.
        QTest::newRow("no desktop options") << none << noDisplay << "aPb";
        // The pin replaces the active profile, and the option to hide pinned windows still applies
        // to the profile it leads to.
        QTest::newRow("display pinned to the other profile, hidden")
            << std::optional<bool>(false) << std::optional<QString>("DP-1") << "xy";
        QTest::newRow("display pinned to the other profile, shown")
            << std::optional<bool>(true) << std::optional<QString>("DP-1") << "xQy";
        // DP-2 is pinned to a UUID that belongs to no profile, so the active profile is shown
        // instead.
        QTest::newRow("display pinned to a missing profile")
            << std::optional<bool>(false) << std::optional<QString>("DP-2") << "ab";
        QTest::newRow("display without a pin")
            << std::optional<bool>(false) << std::optional<QString>("HDMI-1") << "ab";
    }

    void displayedWidgets()
    {
        QFETCH(std::optional<bool>, showPinnedWindows);
        QFETCH(std::optional<QString>, display);
        QFETCH(QString, shown);

        // The profiles have the same shape but different titles, so the result tells which one was
        // used.
        DockConfiguration config
            = displaysConfiguration({ widget("cpu", "a"), widget("pinnedWindow", "P"), widget("ram", "b") },
                                    { widget("cpu", "x"), widget("pinnedWindow", "Q"), widget("ram", "y") });
        // Without a value the desktop options stay unset, which differs from options holding their
        // defaults.
        if (showPinnedWindows) {
            DesktopOptions options;
            options.showPinnedWindows = *showPinnedWindows;
            options.displayProfiles.insert("DP-1", JsonReader::uuidText(config.profiles.at(1).id));
            options.displayProfiles.insert("DP-2", JsonReader::uuidText(QUuid::createUuid()));
            config.setDesktopOptions(options);
        }
        AppStore &store = makeStore(config);

        QCOMPARE(displayedTitles(store.displayedWidgets(display)), shown);
        // Leaving out the display must give the same widgets as passing an empty one.
        if (!display) {
            QCOMPARE(displayedTitles(store.displayedWidgets()), shown);
        }
    }

    void isPinned_data()
    {
        // "Other" and "missing" are markers that the test turns into UUIDs; other text is stored
        // as the pin just as it stands.
        QTest::addColumn<QString>("pinText");
        QTest::addColumn<bool>("pinned");

        QTest::newRow("pin to a profile") << "Other" << true;
        QTest::newRow("pin to no profile") << "missing" << true;
        QTest::newRow("pin that is not a UUID") << "Work" << true;
        // An empty string is still a stored pin, whereas the null string of the next row means
        // that none is stored. The test tells them apart with isNull().
        QTest::newRow("empty pin") << "" << true;
        QTest::newRow("no pin") << QString() << false;
    }

    void isPinned()
    {
        QFETCH(QString, pinText);
        QFETCH(bool, pinned);

        DockConfiguration config = displaysConfiguration({});
        if (pinText == "Other") {
            pin(config, "DP-1", JsonReader::uuidText(config.profiles.at(1).id));
        } else if (pinText == "missing") {
            pin(config, "DP-1", JsonReader::uuidText(QUuid::createUuid()));
        } else if (!pinText.isNull()) {
            pin(config, "DP-1", pinText);
        }
        AppStore &store = makeStore(config);

        // What counts is that an entry exists for the display, not that it leads to a profile, so
        // even "Work" and the empty text are pins.
        QCOMPARE(store.isPinned("DP-1"), pinned);
        // A pin on one display must not make another look pinned.
        QVERIFY(!store.isPinned("DP-9"));
    }

    void pinDisplay()
    {
        // A weather widget needs remote data, so an entry for it in remote() shows that the
        // widgets were refreshed.
        const DockWidget weather = widget("weatherCurrent", "w", { { "city", "Oslo" } });
        DockConfiguration config = displaysConfiguration({ weather });
        QVERIFY(!config.desktop);
        AppStore &store = makeStore(config);
        QSignalSpy configChanged(&store, &AppStore::configChanged);
        const QUuid other = config.profiles.at(1).id;

        // Removing a pin that is not there still assigns and refreshes.
        store.pinDisplay("DP-1", std::nullopt);
        QCOMPARE(configChanged.count(), 1);
        // Even removing a pin that was not there leaves the configuration with desktop options,
        // which it lacked before.
        QVERIFY(store.config().desktop);
        QVERIFY(store.remote().contains(weather.id));

        store.pinDisplay("DP-1", other);
        // The pin is kept as the text form of the UUID, so comparisons have to go through the same
        // conversion.
        QCOMPARE(store.config().desktopOptions().displayProfiles.value("DP-1"), JsonReader::uuidText(other));
        QVERIFY(store.isPinned("DP-1"));
        QCOMPARE(store.profileIndex(QStringLiteral("DP-1")), 1);

        store.pinDisplay("DP-1", std::nullopt);
        QVERIFY(!store.isPinned("DP-1"));
        // Three calls, three announcements: the removal without effect counts as well.
        QCOMPARE(configChanged.count(), 3);
    }

    void unpinnedRunningApps_data()
    {
        // "unpinned" lists, in running order, the process ids that no widget of the active profile
        // names.
        QTest::addColumn<QList<DockWidget>>("active");
        QTest::addColumn<QList<DockWidget>>("other");
        QTest::addColumn<QList<RunningApp>>("running");
        QTest::addColumn<QList<qint32>>("unpinned");

        const RunningApp a = displaysApp(1, "/usr/share/applications/a.desktop");
        const RunningApp b = displaysApp(2, "/usr/share/applications/b.desktop");
        const RunningApp c = displaysApp(3, "/usr/share/applications/c.desktop");
        const RunningApp bare = displaysApp(4);

        QTest::newRow("path") << QList<DockWidget> { widget("app", "A", { { "path", a.bundlePath } }) }
                              << QList<DockWidget>() << QList<RunningApp> { a, b, c }
                              << QList<qint32> { 2, 3 };
        // The "paths" option holds one path per line, so this folder covers the apps 1 and 3 and
        // leaves 2.
        QTest::newRow("paths on two lines")
            << QList<DockWidget> { widget("folder", "F",
                                          { { "paths", a.bundlePath + "\n" + c.bundlePath } }) }
            << QList<DockWidget>() << QList<RunningApp> { a, b, c } << QList<qint32> { 2 };
        // Paths are compared as written, so one added slash is enough for app 1 to stay unpinned.
        QTest::newRow("trailing slash does not match")
            << QList<DockWidget> { widget("app", "A", { { "path", a.bundlePath + "/" } }) }
            << QList<DockWidget>() << QList<RunningApp> { a, b } << QList<qint32> { 1, 2 };
        QTest::newRow("path in other case does not match")
            << QList<DockWidget> { widget("app", "A", { { "path", a.bundlePath.toUpper() } }) }
            << QList<DockWidget>() << QList<RunningApp> { a } << QList<qint32> { 1 };
        // An app without a desktop entry is never pinned: no widget names its (empty) path.
        QTest::newRow("app without a path, profile with a widget")
            << QList<DockWidget> { widget("cpu", "c") } << QList<DockWidget>()
            << QList<RunningApp> { bare, b } << QList<qint32> { 4, 2 };
        // An empty "path", and "paths" holding only a line break, yield empty paths. These must
        // not match the empty path of app 4.
        QTest::newRow("app without a path, widget with an empty path")
            << QList<DockWidget> { widget("app", "A", { { "path", "" }, { "paths", "\n" } }) }
            << QList<DockWidget>() << QList<RunningApp> { bare, b } << QList<qint32> { 4, 2 };
        QTest::newRow("app without a path, empty profile")
            << QList<DockWidget>() << QList<DockWidget>() << QList<RunningApp> { bare, b }
            << QList<qint32> { 4, 2 };
        // App 2 has a widget only in the second profile. It still counts as unpinned, although the
        // asking display shows that profile.
        QTest::newRow("app only in the pinned profile")
            << QList<DockWidget> { widget("app", "A", { { "path", a.bundlePath } }) }
            << QList<DockWidget> { widget("app", "B", { { "path", b.bundlePath } }) }
            << QList<RunningApp> { a, b } << QList<qint32> { 2 };
    }

    void unpinnedRunningApps()
    {
        QFETCH(QList<DockWidget>, active);
        QFETCH(QList<DockWidget>, other);
        QFETCH(QList<RunningApp>, running);
        QFETCH(QList<qint32>, unpinned);

        DockConfiguration config = displaysConfiguration(active, other);
        pin(config, "DP-1", JsonReader::uuidText(config.profiles.at(1).id));
        AppStore &store = makeStore(config);
        // The asking dock shows the pinned profile; the active one still decides.
        store.setActiveDisplay(QStringLiteral("DP-1"));
        // No hold is in force, so the list is published at once and can be asked for right after.
        store.apply(running);

        QCOMPARE(pids(store.unpinnedRunningApps()), unpinned);
    }

    // "published" says whether the new list replaces the old one and is announced, "layoutChanges"
    // how often the dock has to be laid out again.
    void applyPublishesChangedProcessLists_data()
    {
        QTest::addColumn<QList<RunningApp>>("next");
        QTest::addColumn<bool>("liveApps");
        QTest::addColumn<bool>("published");
        QTest::addColumn<int>("layoutChanges");

        // The test function applies this same list first, so the two must be kept alike.
        const QList<RunningApp> current { displaysApp(10), displaysApp(20), displaysApp(30) };
        QList<RunningApp> renamed = current;
        renamed[1].name = QStringLiteral("Renamed");
        renamed[1].bundlePath = QStringLiteral("/usr/share/applications/r.desktop");

        QTest::newRow("same processes, same order") << current << true << false << 0;
        // Only the process ids and their order are compared, so a new name or path alone does not
        // publish the list.
        QTest::newRow("same processes, other details") << renamed << true << false << 0;
        // A change of order is enough, even with the same three processes.
        QTest::newRow("same processes, other order")
            << QList<RunningApp> { displaysApp(20), displaysApp(10), displaysApp(30) } << true << true << 1;
        QTest::newRow("one more") << QList<RunningApp> { displaysApp(10), displaysApp(20), displaysApp(30),
                                                         displaysApp(40) }
                                  << true << true << 1;
        QTest::newRow("one less") << QList<RunningApp> { displaysApp(10), displaysApp(30) } << true << true
                                  << 1;
        QTest::newRow("none") << QList<RunningApp>() << true << true << 1;
        // The list is still published, but with live apps off the dock does not show it, so its
        // layout stays.
        QTest::newRow("changed, live apps off")
            << QList<RunningApp> { displaysApp(20), displaysApp(10), displaysApp(30) } << false << true << 0;
    }

    void applyPublishesChangedProcessLists()
    {
        QFETCH(QList<RunningApp>, next);
        QFETCH(bool, liveApps);
        QFETCH(bool, published);
        QFETCH(int, layoutChanges);

        DockConfiguration config = displaysConfiguration({});
        config.liveApps = liveApps;
        AppStore &store = makeStore(config);
        const QList<RunningApp> current { displaysApp(10), displaysApp(20), displaysApp(30) };
        // Applied before the counters are connected, so the numbers below come from the second
        // list alone.
        store.apply(current);
        int calls = 0;
        QObject::connect(&store, &AppStore::layoutChanged, [&calls] { ++calls; });
        QSignalSpy runningAppsChanged(&store, &AppStore::runningAppsChanged);

        store.apply(next);

        QCOMPARE(runningAppsChanged.count(), published ? 1 : 0);
        // A list that is not published must leave the earlier one in place.
        QCOMPARE(store.runningApps(), published ? next : current);
        QCOMPARE(calls, layoutChanges);
    }

    // Three lists arrive during the hold and each replaces the one waiting. Releasing therefore
    // publishes only the last, {3, 1}, with a single announcement and a single new layout.
    void holdKeepsOnlyTheLastListWaiting()
    {
        DockConfiguration config = displaysConfiguration({});
        config.liveApps = true;
        AppStore &store = makeStore(config);
        store.apply({ displaysApp(1) });
        int calls = 0;
        QObject::connect(&store, &AppStore::layoutChanged, [&calls] { ++calls; });
        QSignalSpy runningAppsChanged(&store, &AppStore::runningAppsChanged);

        store.holdRunningApps();
        store.apply({ displaysApp(1), displaysApp(2) });
        store.apply({ displaysApp(1), displaysApp(3) });
        store.apply({ displaysApp(3), displaysApp(1) });
        QVERIFY(runningAppsChanged.isEmpty());
        // Readers keep seeing the list from before the hold while another is waiting.
        QCOMPARE(pids(store.runningApps()), QList<qint32> { 1 });

        // The pointer leaves the dock.
        store.releaseRunningApps();
        QCOMPARE(runningAppsChanged.count(), 1);
        QCOMPARE(pids(store.runningApps()), (QList<qint32> { 3, 1 }));
        QCOMPARE(calls, 1);

        // Nothing waits any more, and the hold is over.
        store.releaseRunningApps();
        store.apply({ displaysApp(5) });
        // Two in total: one from the first release and one from the list just applied. The second
        // release had nothing to publish, and the new list no longer waits.
        QCOMPARE(runningAppsChanged.count(), 2);
    }

    // Timed on time that is never set: the wall clock set during the hold neither keeps the
    // list still for longer nor ends the hold early.
    void holdLastsOneAndAHalfSecondsFromTheLastCall_data()
    {
        // Milliseconds by which the wall clock is set during the hold; the expected outcome is the
        // same for the three rows.
        QTest::addColumn<qint64>("clockSet");
        QTest::newRow("the clock left alone") << qint64(0);
        QTest::newRow("the clock set back an hour") << qint64(-3'600'000);
        QTest::newRow("the clock set forward a day") << qint64(86'400'000);
    }

    void holdLastsOneAndAHalfSecondsFromTheLastCall()
    {
        QFETCH(qint64, clockSet);
        AppStore &store = makeStore(displaysConfiguration({}));
        store.holdRunningApps();
        testStore().clock.advance(1000ms);
        // Calling again restarts the 1.5 seconds. Counted from the first call the hold would end
        // at 1500 ms; counted from this one it ends at 2500 ms.
        store.holdRunningApps();
        testStore().clock.advance(1000ms);
        testStore().clock.stepWallClock(std::chrono::milliseconds(clockSet));

        store.apply({ displaysApp(7) });
        // At 2000 ms, one second after the second call, the list has to wait whatever the wall
        // clock now says.
        QVERIFY(store.runningApps().isEmpty());

        // 1.5 s after the last hold the waiting list goes out, by the heartbeat or the next list.
        testStore().clock.advance(500ms);
        // Now 2500 ms have passed, 1500 since the last hold. Applying the same list again makes
        // the result independent of whether the waiting one has already gone out.
        store.apply({ displaysApp(7) });
        QCOMPARE(pids(store.runningApps()), QList<qint32> { 7 });
    }

    void frozenDateDecidesTheHold()
    {
        AppStore &store = makeStore(displaysConfiguration({}));
        // An hour behind the clock, so a hold begun on one time and checked against the other
        // would give a wrong answer.
        store.setFrozenDate(testStore().clock.now().addSecs(-3600));
        store.holdRunningApps();
        // Longer than the 1.5 seconds of a hold, so on the running clock it would have ended.
        testStore().clock.advance(2000ms);

        // The frozen instant does not move, so the hold does not end with the clock.
        store.apply({ displaysApp(7) });
        QVERIFY(store.runningApps().isEmpty());
    }
};

// Runs without a display: these tests read the store's state and signals and draw nothing.
QTEST_GUILESS_MAIN(DisplaysTest)
#include "DisplaysTest.moc"
