/*
 * Tests the heartbeat of AppStore, first as a bare plan and then in a running store. The plan
 * tests call HeartbeatPlan::duties with chosen ticks and gates and compare what comes back. The
 * store tests put fakes into the environment of a TestStore, create and start the store, then move
 * the test clock so that beats come without real waiting. Fakes must be in the environment before
 * create(). Some work ends after its beat, so the tests run the event loop or use QTRY checks
 * before they look at the result.
 */
#include "model/common/JsonWriter.h"
#include "model/time/HeartbeatPlan.h"
#include "services/clipboard/ClipboardStore.h"
#include "store/MachineReadings.h"
#include "support/Files.h"
#include "support/MemoryPasteboard.h"
#include "support/TestStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;
using HeartbeatPlan::Duty;

// Lets Gates travel through a QTest data column, which keeps its values as QVariant. The macro
// specialises a Qt template, so it stands outside the namespaces.
Q_DECLARE_METATYPE(HeartbeatPlan::Gates)

namespace {

using Counts = QMap<int, int>;

// How often each duty runs over the first 600 runs.
Counts countOver600(const HeartbeatPlan::Gates &gates)
{
    // A duty gets a key only once it has run, so the expected maps leave out duties with a count
    // of zero. Comparing whole maps then also catches a duty that ran when it should not have.
    Counts counts;
    for (int tick = 1; tick <= 600; ++tick) {
        // The last argument says whether this run begins a minute. Here that is true at 60, 120
        // and so on up to 600, ten times, which gives the 10 for minuteWork in always().
        for (const Duty duty : HeartbeatPlan::duties(tick, gates, tick % 60 == 0)) {
            ++counts[static_cast<int>(duty)];
        }
    }
    return counts;
}

// Fills only the three sets. The switches such as clipboardEnabled keep the defaults of Gates, and
// a row that needs one sets it on the returned value.
HeartbeatPlan::Gates shown(QSet<QString> families, QSet<QString> kinds = {}, QSet<QString> modes = { "" })
{
    HeartbeatPlan::Gates gates;
    gates.families = std::move(families);
    gates.kinds = std::move(kinds);
    gates.connectionModes = std::move(modes);
    return gates;
}

// The duties that run whatever is shown: the minute's work ten times in 600 runs, the remote
// refresh once.
Counts always()
{
    return { { int(Duty::minuteWork), 10 }, { int(Duty::remoteRefresh), 1 } };
}

// Works on its own copy and sets the count rather than adding to it, so calls can be nested around
// always(); naming a duty twice would keep the outer number.
Counts plus(Counts counts, Duty duty, int n)
{
    counts[int(duty)] = n;
    return counts;
}

// Records which reading the heartbeat asked for on which run.
class RecordingReadings : public MachineReadings
{
public:
    // Holds the tick numbers under the name of each reading. A reading that was never asked for
    // has no key, which the tests rely on with contains() and isEmpty().
    QMap<QString, QList<int>> calls;
    // Every reading in the order asked, with the Claude activity refreshes among them.
    QStringList sequence;
    // Borrowed, and filled in after create(), because the readings have to be in the environment
    // before there is a store. record() uses it unchecked, so it must be set before the first
    // reading is asked for.
    const AppStore *store = nullptr;

    void record(const QString &reading)
    {
        // The tick is taken at the moment of the call. The expected lists begin at 2 or 4, so the
        // store must already have counted the run when it asks for its readings.
        calls[reading].append(store->tick());
        sequence.append(reading);
    }

    // The overrides measure nothing and only note a name. The tests look the same strings up
    // again, so a name changed here must be changed there too.
    void refreshTemperatures() override { record("temperatures"); }
    void refreshProcesses() override { record("processes"); }
    void refreshMeeting() override { record("meeting"); }
    void refreshMedia() override { record("media"); }
    void stopVideoPreview() override { record("video off"); }
    void refreshAudioDevices() override { record("audio devices"); }
    void sampleSystem() override { record("system"); }
};

// A calendar with full access and nothing in it that counts how often the events are read.
class CountingCalendar : public CalendarBackend
{
public:
    // Goes up only in events(), so asking for access or reminders does not blur the count.
    int reads = 0;

    // Every kind is reported as allowed, so a refused permission cannot be the reason for a
    // missing read.
    Access access(Kind) const override { return Access::fullAccess; }
    QCoro::Task<bool> requestAccess(Kind) override { co_return true; }
    QList<CalendarEvent> events(const QDateTime &, const QDateTime &) override
    {
        ++reads;
        return {};
    }
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override { co_return {}; }
    QCoro::Task<> saveReminder(CalendarReminder) override { co_return; }
};

// Makes a new id on each call, so two widgets of one kind are still different. A test that has to
// find or remove its widget later keeps the returned object.
DockWidget shownWidget(const QString &kind)
{
    return DockWidget { QUuid::createUuid(), kind, {}, {} };
}

} // namespace

// Slots that need a store make their own TestStore as a local, so no clock, folder or
// configuration carries over from one slot or data row to the next.
class AppStoreHeartbeatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cadences_data()
    {
        // The counts are out of 600 runs: 150 means every fourth run, 300 every second and 600
        // each run. Each row starts from always(), because those duties do not depend on what is
        // shown.
        QTest::addColumn<HeartbeatPlan::Gates>("gates");
        QTest::addColumn<Counts>("expected");
        QTest::newRow("nothing shown") << shown({}) << always();
        QTest::newRow("temperature") << shown({ "temperature" }) << plus(always(), Duty::temperature, 150);
        QTest::newRow("processes") << shown({ "processes" }) << plus(always(), Duty::processes, 150);
        QTest::newRow("meeting detail polls zoom")
            << shown({ "calendar" }, { "calendarMeetingDetail" }) << plus(always(), Duty::zoom, 300);
        QTest::newRow("claude activity") << shown({ "integration" }, {}, { "claudeActivity" })
                                         << plus(always(), Duty::claudeActivity, 300);
        QTest::newRow("now playing") << shown({ "music" }) << plus(always(), Duty::media, 300);
        QTest::newRow("audio") << shown({ "audio" }) << plus(always(), Duty::audioDevices, 300);
        // Two families lead to the same duty, so showing either one alone must bring the device
        // readings.
        QTest::newRow("toggles") << shown({ "toggles" }) << plus(always(), Duty::audioDevices, 300);
        HeartbeatPlan::Gates metric = shown({ "metric" });
        // Sampling the system has a gate of its own, set here beside the family.
        metric.systemNeeded = true;
        QTest::newRow("metric") << metric << plus(always(), Duty::systemSample, 300);
        HeartbeatPlan::Gates clipboardOff = shown({ "clipboard" }, { "clipboard" });
        // Showing the widget is not enough: while the switch is off no capture is planned. With it
        // on, the next row expects a capture on every run, twice as often as the media reading.
        QTest::newRow("clipboard switch off") << clipboardOff << always();
        HeartbeatPlan::Gates clipboard = clipboardOff;
        clipboard.clipboardEnabled = true;
        QTest::newRow("clipboard") << clipboard << plus(always(), Duty::clipboardCapture, 600);
        HeartbeatPlan::Gates preview = shown({ "music" }, { "nowPlayingMini" });
        // With the preview switched on but no video widget among the kinds, each media run is
        // joined by one that turns the preview off. Adding the video kind in the last row removes
        // that duty and leaves the media count at 300.
        preview.videoPreviewEnabled = true;
        QTest::newRow("preview without its widget")
            << preview << plus(plus(always(), Duty::media, 300), Duty::videoPreviewOff, 300);
        HeartbeatPlan::Gates withVideo = preview;
        withVideo.kinds.insert("nowPlayingYouTubeVideo");
        QTest::newRow("preview with its widget") << withVideo << plus(always(), Duty::media, 300);
    }

    void cadences()
    {
        QFETCH(HeartbeatPlan::Gates, gates);
        QFETCH(Counts, expected);
        QCOMPARE(countOver600(gates), expected);
    }

    void firstRunsOfEachCadence()
    {
        // Checks the order within a run as well as the first ticks. Run 1 has nothing due, run 2
        // the media, and run 4 both, with the temperature first. Run 60 divides by 2 and by 4 and
        // carries the minute flag, so the minute's work comes last.
        HeartbeatPlan::Gates all = shown({ "temperature", "music" });
        QCOMPARE(HeartbeatPlan::duties(1, all, false), QList<Duty> {});
        QCOMPARE(HeartbeatPlan::duties(2, all, false), QList<Duty> { Duty::media });
        QCOMPARE(HeartbeatPlan::duties(4, all, false), (QList<Duty> { Duty::temperature, Duty::media }));
        QCOMPARE(HeartbeatPlan::duties(60, all, true),
                 (QList<Duty> { Duty::temperature, Duty::media, Duty::minuteWork }));
    }

    void runningStoreTicksEverySecond()
    {
        TestStore t;
        QHash<QUuid, int> reads;
        // Counts loader calls by widget id and answers at once with an empty value, so no read is
        // still open when the next second comes.
        t.environment.loaders.metric = [&reads](DockWidget widget) -> QCoro::Task<RemoteValue> {
            ++reads[widget.id];
            co_return RemoteValue {};
        };
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        const DockWidget activity {
            QUuid::createUuid(), "claudePlanUsage", {}, { { "connectionMode", "claudeActivity" } }
        };
        // The same kind as the other widget but without the connectionMode option. Its count of 0
        // at the end shows that the frequent refresh goes by that option and not by the kind.
        const DockWidget plain { QUuid::createUuid(), "claudePlanUsage", {}, {} };
        c.profiles[0].widgets = { activity, plain };
        store.setConfig(c);
        store.start();
        QCoreApplication::processEvents();
        // Reads made while starting up are dropped, so the counts cover the 600 beats alone.
        reads.clear();

        // Each second's refreshes read before the next second comes.
        for (int second = 0; second < 600; ++second) {
            t.clock.advance(1s);
            QCoreApplication::processEvents();
        }
        QCOMPARE(store.tick(), 600);
        // Every second run; the ten-minute refresh comes on such a run and joins its reading.
        QCOMPARE(reads.value(activity.id), 300);
        QCOMPARE(reads.value(plain.id), 0);
    }

    // The minute's work (the calendar read again among it) runs on the first beat of each minute
    // of the clock, with the tiles' next minute, however far into a minute the store started.
    void minuteWorkFallsOnWholeMinutes()
    {
        TestStore t;
        t.clock.advance(47s);
        CountingCalendar calendar;
        t.environment.calendar = &calendar;
        AppStore &store = t.create();
        store.start();
        QCoreApplication::processEvents();
        // Starting may read the events as well, so the checks below count from here instead of
        // from zero.
        const int atStart = calendar.reads;

        // The clock goes from second 47 to 59, which is twelve beats without the minute's work.
        // The thirteenth beat falls on second 0 and brings it, so the minute is not tied to ticks
        // that divide by 60.
        t.clock.advance(12s);
        QCOMPARE(calendar.reads, atStart);
        t.clock.advance(1s);
        QCOMPARE(t.clock.now().time().second(), 0);
        QCOMPARE(calendar.reads, atStart + 1);
        // The clock stands at second 59 again with no further read, so the work came once in that
        // minute and not on each of its beats.
        t.clock.advance(59s);
        QCOMPARE(calendar.reads, atStart + 1);
        t.clock.advance(1s);
        QCOMPARE(calendar.reads, atStart + 2);
    }

    // The heartbeat keeps to whole seconds, where a seconds hand redraws, so both share one
    // wake-up; a start just before a whole second waits for the next one rather than beating twice.
    void heartbeatFallsOnWholeSeconds_data()
    {
        // Both columns are in milliseconds. A start at 300 beats after 1000 - 300 = 700. At 999
        // the next whole second is 1 ms away and is passed over, which gives 1 + 1000 = 1001.
        QTest::addColumn<int>("startedAfterSecond");
        QTest::addColumn<int>("firstBeatIn");
        QTest::newRow("on the second") << 0 << 1000;
        QTest::newRow("within the second") << 300 << 700;
        QTest::newRow("just before the next") << 999 << 1001;
    }

    void heartbeatFallsOnWholeSeconds()
    {
        QFETCH(int, startedAfterSecond);
        QFETCH(int, firstBeatIn);
        TestStore t;
        t.clock.advance(std::chrono::milliseconds(startedAfterSecond));
        AppStore &store = t.create();
        store.start();

        // Stops 1 ms short and then takes that last step, so a beat that is early or late by a
        // millisecond fails. In the row with 300 the clock moves 699 ms with no beat, then 1 ms to
        // the first.
        t.clock.advance(std::chrono::milliseconds(firstBeatIn - 1));
        QCOMPARE(store.tick(), 0);
        t.clock.advance(1ms);
        QCOMPARE(store.tick(), 1);
        QCOMPARE(t.clock.now().time().msec(), 0);
        // The second beat has to come a full second after the first, also when the first was put
        // off.
        t.clock.advance(999ms);
        QCOMPARE(store.tick(), 1);
        t.clock.advance(1ms);
        QCOMPARE(store.tick(), 2);
    }

    void clipboardCapture()
    {
        // One store goes through all the cases in turn, and each builds on the history left by the
        // one before: empty, then "first", then "while hidden" on top of it.
        TestStore t;
        MemoryPasteboard pasteboard;
        t.environment.pasteboard = &pasteboard;
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        const DockWidget clipboard { QUuid::createUuid(), "clipboard", {}, {} };
        c.profiles[0].widgets.append(clipboard);
        store.setConfig(c);
        store.start();

        // Copied while the user's switch is off: never recorded.
        pasteboard.copyText("secret while off");
        t.clock.advance(2s);
        c.clipboardEnabled = true;
        // Turning the switch on must not take in what already lies on the pasteboard. Beats follow
        // with the widget shown, and the history still has to be empty.
        store.setConfig(c);
        t.clock.advance(2s);
        QVERIFY(store.clipboard().items().isEmpty());

        // Counted from before the first copy: the history shows a copy a moment before it says so,
        // so a count begun once the copy shows may still hear the first copy's change.
        QSignalSpy changed(&store.clipboard(), &ClipboardStore::changed);
        pasteboard.copyText("first");
        t.clock.advance(1s);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(store.clipboard().items().size(), 1);
        // Copying the same text again signals a change but adds no second entry. Waiting for the
        // second signal makes sure the copy was dealt with before the size is checked.
        pasteboard.copyText("first");
        t.clock.advance(1s);
        QTRY_COMPARE(changed.count(), 2);
        const QList<ClipboardEntry> items = store.clipboard().items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().value, QStringLiteral("first"));

        // Copied while no clipboard widget is shown: recorded at the first run once one shows.
        c.profiles[0].widgets.removeAll(clipboard);
        store.setConfig(c);
        t.clock.advance(1s);
        pasteboard.copyText("while hidden");
        // Beats pass without taking the copy, as no clipboard widget is shown. Unlike the switch,
        // a hidden widget only delays the recording, so the text is still picked up below.
        t.clock.advance(3s);
        QCOMPARE(store.clipboard().items().size(), 1);
        c.profiles[0].widgets.append(clipboard);
        store.setConfig(c);
        t.clock.advance(1s);
        QTRY_COMPARE(store.clipboard().items().size(), 2);
        QCOMPARE(store.clipboard().items().first().value, QStringLiteral("while hidden"));

        // The switch turned off and on again while no widget shows: what was copied meanwhile
        // is still not recorded.
        c.profiles[0].widgets.removeAll(clipboard);
        c.clipboardEnabled = false;
        store.setConfig(c);
        t.clock.advance(1s);
        pasteboard.copyText("secret while off again");
        t.clock.advance(1s);
        c.clipboardEnabled = true;
        // No capture is due in these beats, since no widget shows. The copy can therefore be left
        // out only if the change of the switch itself is taken into account, not just what a beat
        // finds.
        store.setConfig(c);
        t.clock.advance(1s);
        c.profiles[0].widgets.append(clipboard);
        store.setConfig(c);
        t.clock.advance(2s);
        // Work left over from the beats is run before the check. The size is expected to stay at
        // 2, so a QTRY comparison would pass at once and prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(store.clipboard().items().size(), 2);
    }

    // A copy the history could not keep is told until the next copy is kept, not above it; what
    // was said since stays.
    void aCopyThatWasNotKeptIsToldUntilOneIs_data()
    {
        QTest::addColumn<bool>("saidSince");
        QTest::newRow("nothing said since") << false;
        QTest::newRow("something said since") << true;
    }

    void aCopyThatWasNotKeptIsToldUntilOneIs()
    {
        QFETCH(bool, saidSince);
        TestStore t;
        MemoryPasteboard pasteboard;
        t.environment.pasteboard = &pasteboard;
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        c.clipboardEnabled = true;
        c.profiles[0].widgets.append(DockWidget { QUuid::createUuid(), "clipboard", {}, {} });
        store.setConfig(c);
        store.start();

        // This entry is the first of the two expected at the end; the picture must not be counted
        // among them.
        pasteboard.copyText("before");
        t.clock.advance(1s);
        QTRY_COMPARE(store.clipboard().items().size(), 1);
        // A file where the history's folder was: nothing can be written into it.
        const QString historyFolder = t.folder.filePath(QString::fromLatin1(ClipboardStore::folderName));
        QVERIFY(QDir(historyFolder).removeRecursively());
        QVERIFY(writeFile(historyFolder, "in the way"));
        // A real PNG is encoded, so it is the writing that fails and not the reading of the
        // picture.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(picture.save(&buffer, "PNG"));
        pasteboard.copy(MemoryPasteboard::Offer { { "image/png", png } });
        t.clock.advance(1s);
        QTRY_VERIFY(store.error());
        QVERIFY2(store.error()->startsWith(QStringLiteral("The picture you copied")),
                 qPrintable(*store.error()));
        const QString other = QStringLiteral("Something else went wrong.");
        if (saidSince) {
            // Takes the place of the message about the picture. The copy kept below may clear only
            // its own kind of message: a store that cleared everything would fail this row, one
            // that cleared nothing would fail the other.
            store.setError(other);
        }

        QVERIFY(QFile::remove(historyFolder));
        pasteboard.copyText("kept");
        t.clock.advance(1s);
        QTRY_COMPARE(store.clipboard().items().size(), 2);
        QTRY_COMPARE(store.error(), saidSince ? std::optional(other) : std::nullopt);
    }

    // The store asks each service at its duty's cadence, and only while a shown widget needs it.
    void readingsFollowTheirCadenceAndGate()
    {
        TestStore t;
        RecordingReadings readings;
        t.environment.readings = &readings;
        AppStore &store = t.create();
        readings.store = &store;
        DockConfiguration c = store.config();
        // One widget for each of the six readings expected below, so each is checked in the same
        // sixty beats.
        c.profiles[0].widgets = { shownWidget("temperature"),           shownWidget("processTopApps"),
                                  shownWidget("calendarMeetingDetail"), shownWidget("nowPlayingMini"),
                                  shownWidget("audioOutput"),           shownWidget("cpu") };
        store.setConfig(c);
        store.start();

        t.clock.advance(60s);
        // Lists the expected ticks with both ends included: runs(4, 4, 60) gives 4, 8 and so on to
        // 60, fifteen in all. Comparing ticks instead of counts also catches a reading that comes
        // on the wrong run.
        const auto runs = [](int first, int every, int last) {
            QList<int> list;
            for (int tick = first; tick <= last; tick += every) {
                list.append(tick);
            }
            return list;
        };
        QCOMPARE(readings.calls.value("temperatures"), runs(4, 4, 60));
        QCOMPARE(readings.calls.value("processes"), runs(4, 4, 60));
        QCOMPARE(readings.calls.value("meeting"), runs(2, 2, 60));
        QCOMPARE(readings.calls.value("media"), runs(2, 2, 60));
        QCOMPARE(readings.calls.value("audio devices"), runs(2, 2, 60));
        QCOMPARE(readings.calls.value("system"), runs(2, 2, 60));
        QVERIFY(!readings.calls.contains("video off"));

        // Without the widgets that need them, nothing is polled any more.
        readings.calls.clear();
        c.profiles[0].widgets = { shownWidget("timer") };
        store.setConfig(c);
        t.clock.advance(60s);
        QVERIFY(readings.calls.isEmpty());
    }

    // One run's work comes in a fixed order: the meeting, then the Claude activity widgets, then
    // the player and the devices.
    void claudeActivityRefreshesBetweenMeetingAndPlayer()
    {
        TestStore t;
        RecordingReadings readings;
        t.environment.readings = &readings;
        t.environment.loaders.metric = [](DockWidget) -> QCoro::Task<RemoteValue> { co_return RemoteValue {}; };
        AppStore &store = t.create();
        readings.store = &store;
        DockConfiguration c = store.config();
        const DockWidget activity {
            QUuid::createUuid(), "claudePlanUsage", {}, { { "connectionMode", "claudeActivity" } }
        };
        c.profiles[0].widgets = { shownWidget("calendarMeetingDetail"), activity, shownWidget("nowPlayingMini"),
                                  shownWidget("audioOutput") };
        store.setConfig(c);
        store.start();
        // The Claude activity refresh does not go through MachineReadings, so its place in the
        // order is taken from the store's signal. Only a change to loading is noted; the change
        // that ends the loading would otherwise add a second entry.
        connect(&store, &AppStore::remoteChanged, &store, [&](const QUuid &widget) {
            if (widget == activity.id && store.remote().value(widget).loading) {
                readings.record("claude activity");
            }
        });
        QCoreApplication::processEvents();
        // Whatever starting up asked for is dropped. Of the two beats that follow, only the second
        // has these duties, so the list holds the work of a single run.
        readings.sequence.clear();

        t.clock.advance(2s);
        QCOMPARE(readings.sequence,
                 (QStringList { "meeting", "claude activity", "media", "audio devices" }));
    }

    void copyBeforeTheFirstHeartbeatIsRecorded()
    {
        TestStore t;
        MemoryPasteboard pasteboard;
        t.environment.pasteboard = &pasteboard;
        DockConfiguration c;
        c.clipboardEnabled = true;
        c.profiles[0].widgets.append(DockWidget { QUuid::createUuid(), "clipboard", {}, {} });
        pasteboard.copyText("before start");
        // Written before create(), so the store finds the switch on when it starts. Setting it
        // later would be a change from off to on, which leaves out what was copied before.
        QVERIFY(writeFile(t.configPath(), JsonWriter::write(c.toJson())));
        AppStore &store = t.create();
        store.start();

        // Capture was on from the start: a copy made before the first heartbeat counts, one made
        // before the start does not.
        pasteboard.copyText("right after start");
        t.clock.advance(1s);
        QTRY_COMPARE(store.clipboard().items().size(), 1);
        QCOMPARE(store.clipboard().items().first().value, QStringLiteral("right after start"));
    }

    void heldRunningAppsAreReleasedWhenTheHoldEnds()
    {
        TestStore t;
        AppStore &store = t.create();
        store.start();
        store.holdRunningApps();
        RunningApp editor;
        editor.pid = 42;
        editor.name = "Editor";
        editor.bundlePath = "/usr/share/applications/editor.desktop";
        // Comes while the hold is on, so the list is kept back. It appears at the second beat with
        // no further apply(), so the store must have kept it during the hold.
        store.apply({ editor });
        QVERIFY(store.runningApps().isEmpty());
        t.clock.advance(1s);
        QVERIFY(store.runningApps().isEmpty());
        t.clock.advance(1s);
        QCOMPARE(store.runningApps().size(), 1);
    }
};

QTEST_GUILESS_MAIN(AppStoreHeartbeatTest)
#include "AppStoreHeartbeatTest.moc"
