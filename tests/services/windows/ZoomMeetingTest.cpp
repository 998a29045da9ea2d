/*
 * Exercises the toolbar walk and the meeting service against an element tree, an accessibility bus
 * and a list of running apps that all live in memory. Some tests hand a connection straight to the
 * inspector and judge what one walk returns. The others take a connected service, call refresh or
 * perform, and let the event loop turn until loading ends, because a walk's result arrives later
 * than the call that started it. The three fakes are rebuilt for every test and data row, and the
 * service keeps plain pointers to two of them, so a service must be gone before cleanup runs.
 */
#include "platform/AccessibleTree.h"
#include "services/windows/ZoomInspector.h"
#include "services/windows/ZoomMeetingService.h"
#include "support/MemoryAccessibility.h"
#include "support/MemoryRunningApps.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// No such process has to exist: the number only has to agree between the app list and the tree's
// windows. One more than it stands for a foreign process.
constexpr qint32 zoomPid = 4242;

RunningApp zoomApp()
{
    RunningApp app;
    app.pid = zoomPid;
    app.name = u"Zoom"_s;
    app.bundleIdentifier = u"Zoom"_s;
    // A fixed date makes two calls describe the same launch. A test that needs a relaunch under
    // the same pid moves only this date.
    app.launchDate = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    return app;
}

} // namespace

// The walk over Zoom's toolbar and the meeting service that runs it, over a tree in memory.
class ZoomMeetingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void findsTheMeetingToolbar();
    void judgesControls_data();
    void judgesControls();
    void keepsToItsLimits();
    void refreshPublishesWhatZoomShows();
    void saysWhatIsMissing();
    void pressesAfterAFreshLook();
    void refusesAStaleLabel();
    void reportsARefusedPress();
    void disconnectDropsARunningWalk();
    void recognisesZoomByItsIdentity();

private:
    std::unique_ptr<ZoomMeetingService> connectedService();

    // The bus is built over the tree by reference, so the tree is declared first and would be
    // destroyed last.
    std::unique_ptr<MemoryAccessibleTree> m_tree;
    std::unique_ptr<MemoryAccessibilityBus> m_bus;
    std::unique_ptr<MemoryRunningApps> m_apps;
};

// Qt Test runs this before each test function and before each data row, so windows, press counts
// and switches set by one case never reach the next.
void ZoomMeetingTest::init()
{
    m_tree = std::make_unique<MemoryAccessibleTree>();
    m_bus = std::make_unique<MemoryAccessibilityBus>(*m_tree);
    m_apps = std::make_unique<MemoryRunningApps>();
    m_apps->setApps({ zoomApp() });
}

// Reverse order of creation: the bus refers to the tree and has to go before it.
void ZoomMeetingTest::cleanup()
{
    m_apps.reset();
    m_bus.reset();
    m_tree.reset();
}

// Connects but does not refresh, so the caller decides when the first walk starts and can still
// change the tree, the bus or the app list. The result points into m_bus and m_apps; tests hold it
// in a local variable so that it dies before cleanup.
std::unique_ptr<ZoomMeetingService> ZoomMeetingTest::connectedService()
{
    auto service = std::make_unique<ZoomMeetingService>(m_bus.get(), m_apps.get());
    service->setConnected(true);
    return service;
}

void ZoomMeetingTest::findsTheMeetingToolbar()
{
    // A first window without the toolbar but with a count of its own: neither counts.
    m_tree->window(zoomPid, { m_tree->button(u"Participants (9)"_s), m_tree->button(u"Mute"_s) });
    m_tree->meeting(zoomPid);
    MemoryAccessibleConnection tree(*m_tree);
    const ZoomInspection found = ZoomInspector::inspect(tree, zoomPid);
    QCOMPARE(found.actions.size(), size_t(4));
    QCOMPARE(found.actions.at(ZoomAction::microphone).label, u"Mute"_s);
    QCOMPARE(found.actions.at(ZoomAction::video).label, u"Stop Video"_s);
    // The toolbar's own window gives 4. A walk that gathered counts across windows could have
    // reported the 9 of the first one.
    QCOMPARE(found.participants, std::optional(4));
    QCOMPARE(found.duration, std::optional(u"12:45"_s));
    // Another process's windows are never read.
    MemoryAccessibleConnection other(*m_tree);
    QVERIFY(ZoomInspector::inspect(other, zoomPid + 1).actions.empty());
}

void ZoomMeetingTest::judgesControls_data()
{
    // The shape picks a branch in judgesControls. A misspelt one would add no window at all, and a
    // row that expects no toolbar would then pass without testing anything.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("qualifies");
    // These names are compared in the order in which the found actions are iterated, so a new
    // entry has to be put in its place, not just appended.
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("two mute buttons") << u"twoMutes"_s << false << QStringList();
    QTest::newRow("disabled mute") << u"disabledMute"_s << false << QStringList();
    QTest::newRow("mute that is no button") << u"muteLabel"_s << false << QStringList();
    QTest::newRow("no enabled state") << u"noState"_s << true
                                      << QStringList { u"microphone"_s, u"video"_s, u"leave"_s };
    QTest::newRow("description decides") << u"description"_s << true
                                         << QStringList { u"microphone"_s, u"video"_s, u"leave"_s };
    // Ambiguity weighs differently by control: two mutes sink the whole toolbar, while two shares
    // only drop the share action, and leave still lets the window qualify.
    QTest::newRow("two shares") << u"twoShares"_s << true
                                << QStringList { u"microphone"_s, u"video"_s, u"leave"_s };
    // Microphone and video alone are not enough. In the qualifying rows above it is the leave
    // button that completes the toolbar.
    QTest::newRow("neither share nor leave") << u"noShare"_s << false << QStringList();
}

void ZoomMeetingTest::judgesControls()
{
    QFETCH(QString, shape);
    QFETCH(bool, qualifies);
    QFETCH(QStringList, offered);
    MemoryAccessibleTree &t = *m_tree;
    // Adding a control only yields its id; it becomes part of a window once that id is listed
    // there. That is why the noShare shape can simply leave out the leave button made here.
    const QString video = t.button(u"Stop Video"_s);
    const QString leave = t.button(u"Leave"_s);
    if (shape == "twoMutes"_L1) {
        t.window(zoomPid, { t.button(u"Mute"_s), t.button(u"Mute"_s), video, leave });
    } else if (shape == "disabledMute"_L1) {
        t.window(zoomPid, { t.button(u"Mute"_s, AccessibleRole::pushButton, false), video, leave });
    } else if (shape == "muteLabel"_L1) {
        t.window(zoomPid, { t.button(u"Mute"_s, AccessibleRole::other), video, leave });
    } else if (shape == "noState"_L1) {
        // An unknown enabled state differs from a false one: this mute is accepted, and as a check
        // box, where the disabled push button above is not.
        t.window(zoomPid, { t.button(u"Mute"_s, AccessibleRole::checkBox, std::nullopt), video, leave });
    } else if (shape == "description"_L1) {
        // An empty title matches nothing; the description decides, and the first match wins.
        t.window(zoomPid, { t.add({ AccessibleRole::pushButton, { QString(), u"Mute"_s, u"Stop Video"_s }, true, {} }),
                            video, leave });
    } else if (shape == "twoShares"_L1) {
        t.window(zoomPid, { t.button(u"Mute"_s), video, t.button(u"Share"_s), t.button(u"Share"_s), leave });
    } else if (shape == "noShare"_L1) {
        t.window(zoomPid, { t.button(u"Mute"_s), video });
    }
    MemoryAccessibleConnection tree(t);
    const ZoomInspection found = ZoomInspector::inspect(tree, zoomPid);
    QCOMPARE(!found.actions.empty(), qualifies);
    QStringList names;
    for (const auto &entry : found.actions) {
        names.append(ZoomToolbar::toString(entry.first));
    }
    QCOMPARE(names, offered);
}

void ZoomMeetingTest::keepsToItsLimits()
{
    MemoryAccessibleTree &t = *m_tree;
    // Ten windows without the toolbar, then one with it: the 11th is never read.
    for (int i = 0; i < 10; ++i) {
        t.window(zoomPid, { t.button(u"Mute"_s) });
    }
    t.meeting(zoomPid);
    {
        // The block ends this connection before the tree is changed for the second limit.
        MemoryAccessibleConnection tree(t);
        QVERIFY(ZoomInspector::inspect(tree, zoomPid).actions.empty());
    }
    // A window of 700 elements whose toolbar sits past the 600th in breadth-first order.
    t.windows.clear();
    QStringList filler;
    for (int i = 0; i < 700; ++i) {
        filler.append(t.add({}));
    }
    // The three buttons are children of the last of 701 siblings, so breadth-first order reaches
    // them only after all the siblings, well beyond the limit.
    const QString deep = t.add({ AccessibleRole::other, {}, std::nullopt,
                                 { t.button(u"Mute"_s), t.button(u"Stop Video"_s), t.button(u"Leave"_s) } });
    filler.append(deep);
    t.window(zoomPid, filler);
    MemoryAccessibleConnection tree(t);
    QVERIFY(ZoomInspector::inspect(tree, zoomPid).actions.empty());
    // The exact count shows that the walk stops at its limit, rather than reading everything and
    // discarding the result.
    QCOMPARE(tree.visits, 600);
}

void ZoomMeetingTest::refreshPublishesWhatZoomShows()
{
    m_tree->meeting(zoomPid);
    const auto service = connectedService();
    service->refresh();
    // Loading has to be set before refresh returns. Otherwise the wait below would pass at once
    // and the comparisons would read a service that has no result yet.
    QVERIFY(service->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!service->isLoading(), 20000);
    QCOMPARE(service->label(ZoomAction::microphone), std::optional(u"Mute"_s));
    QCOMPARE(service->label(ZoomAction::share), std::optional(u"Share Screen"_s));
    QCOMPARE(service->participants(), std::optional(4));
    QCOMPARE(service->duration(), std::optional(u"12:45"_s));
    QCOMPARE(service->error(), QString());
}

void ZoomMeetingTest::saysWhatIsMissing()
{
    // Not connected: nothing at all.
    ZoomMeetingService idle(m_bus.get(), m_apps.get());
    // The spy is what proves the silence: an unconnected service must not even announce a change
    // for a refresh or a press.
    QSignalSpy idleChanges(&idle, &ZoomMeetingService::changed);
    idle.refresh();
    idle.perform(ZoomAction::microphone, u"Mute"_s);
    QCOMPARE(idleChanges.count(), 0);

    const auto service = connectedService();
    m_bus->enabled = false;
    service->refresh();
    // Read without waiting: a bus that is not enabled is reported before refresh returns, with no
    // walk started. The connection survives, so the later refreshes can recover.
    QCOMPARE(service->error(), ZoomMeetingService::untrustedMessage);
    QVERIFY(service->isConnected());
    QVERIFY(!service->isLoading());

    m_bus->enabled = true;
    m_apps->setApps({});
    service->refresh();
    // The new message replaces the previous one, again without a walk.
    QCOMPARE(service->error(), ZoomMeetingService::notRunningMessage);

    // Zoom runs but shows no toolbar.
    m_apps->setApps({ zoomApp() });
    service->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!service->isLoading(), 20000);
    QVERIFY(service->actions().empty());
    QCOMPARE(service->error(), ZoomMeetingService::noToolbarMessage);
}

void ZoomMeetingTest::pressesAfterAFreshLook()
{
    m_tree->meeting(zoomPid);
    const auto service = connectedService();
    service->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!service->isLoading(), 20000);

    // Records only flips of the loading state, so several signals in the same state count once.
    // One press gives true, false for the fresh look and true, false for the look that follows the
    // press.
    QList<bool> loading;
    connect(service.get(), &ZoomMeetingService::changed, this, [&] {
        if (loading.isEmpty() || loading.constLast() != service->isLoading()) {
            loading.append(service->isLoading());
        }
    });
    service->perform(ZoomAction::microphone, u"Mute"_s);
    // A second press while the first one's walk runs does nothing.
    service->perform(ZoomAction::microphone, u"Mute"_s);
    QTRY_COMPARE_WITH_TIMEOUT(loading, (QList<bool> { true, false, true, false }), 20000);
    QCOMPARE(m_tree->presses, 1);
    // Nothing refreshes by hand after the press, so the new label comes from the service's own
    // second look.
    QCOMPARE(service->label(ZoomAction::microphone), std::optional(u"Unmute"_s));
    QCOMPARE(service->error(), QString());
}

void ZoomMeetingTest::refusesAStaleLabel()
{
    m_tree->meeting(zoomPid);
    const auto service = connectedService();
    // The label passed in is the one the caller believes is showing. The look before the press
    // finds "Mute" instead of "Unmute", so the service gives up without pressing.
    service->perform(ZoomAction::microphone, u"Unmute"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!service->error().isEmpty(), 20000);
    QCOMPARE(service->error(), ZoomMeetingService::changedMessage);
    QCOMPARE(m_tree->presses, 0);

    // Zoom started again since: also changed, nothing pressed.
    service->refresh();
    // A good refresh clears the old error, which lets the wait below recognise a new one.
    QTRY_VERIFY_WITH_TIMEOUT(service->error().isEmpty(), 20000);
    RunningApp relaunched = zoomApp();
    relaunched.launchDate = relaunched.launchDate->addSecs(60);
    m_apps->setApps({ relaunched });
    // The press starts for the app launched 60 seconds later, and the list is switched back before
    // the event loop turns again. Pid, name and label all match, so only the launch date can give
    // the change away.
    service->perform(ZoomAction::microphone, u"Mute"_s);
    m_apps->setApps({ zoomApp() });
    QTRY_VERIFY_WITH_TIMEOUT(!service->isLoading() && !service->error().isEmpty(), 20000);
    QCOMPARE(service->error(), ZoomMeetingService::changedMessage);
    QCOMPARE(m_tree->presses, 0);
}

void ZoomMeetingTest::reportsARefusedPress()
{
    m_tree->meeting(zoomPid);
    m_tree->refusePress = true;
    const auto service = connectedService();
    service->perform(ZoomAction::video, u"Stop Video"_s);
    // Waits for the message and not for loading to end, since loading also ends once between the
    // look and what follows it.
    QTRY_COMPARE_WITH_TIMEOUT(service->error(), ZoomMeetingService::refusedMessage, 20000);
    QVERIFY(!service->isLoading());
}

void ZoomMeetingTest::disconnectDropsARunningWalk()
{
    m_tree->meeting(zoomPid);
    // Holds walks back until permits are released, so the disconnect surely meets a running one.
    // It is declared before the service because the tree keeps only its address.
    QSemaphore gate;
    m_tree->gate = &gate;
    const auto service = connectedService();
    service->refresh();
    QVERIFY(service->isLoading());
    service->disconnectMeeting();
    QVERIFY(!service->isLoading());
    QVERIFY(!service->isConnected());
    // Connected again: a new walk runs beside the old one, and only its result counts.
    service->setConnected(true);
    service->refresh();
    // Created after the refresh, so the signal for the start of loading is not counted and the
    // single expected change is the end of the second walk.
    QSignalSpy changes(service.get(), &ZoomMeetingService::changed);
    // Two permits, one for each of the walks being held.
    gate.release(2);
    QTRY_VERIFY_WITH_TIMEOUT(!service->isLoading(), 20000);
    // Gives the abandoned walk time to deliver. Without this pause a late, wrongly accepted result
    // could arrive after the count was checked.
    QTest::qWait(200);
    QCOMPARE(service->participants(), std::optional(4));
    QCOMPARE(changes.count(), 1);
}

void ZoomMeetingTest::recognisesZoomByItsIdentity()
{
    // A Zoom whose desktop entry has another id is not Zoom until the table names it.
    RunningApp other = zoomApp();
    // Pid and name stay those of the usual Zoom, so the entry id alone decides both outcomes here.
    other.bundleIdentifier = u"us.zoom.Zoom"_s;
    m_apps->setApps({ other });
    m_tree->meeting(zoomPid);
    const auto service = connectedService();
    service->refresh();
    QCOMPARE(service->error(), ZoomMeetingService::notRunningMessage);
    ZoomIdentity identity;
    identity.entryIds = { u"us.zoom.Zoom"_s };
    service->setIdentity(identity);
    service->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!service->isLoading(), 20000);
    QCOMPARE(service->participants(), std::optional(4));
}

// These tests need an event loop but no display, as everything they read is in memory.
QTEST_GUILESS_MAIN(ZoomMeetingTest)
#include "ZoomMeetingTest.moc"
