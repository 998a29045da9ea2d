/*
 * Runs a ZoomMeetingService over an accessibility tree and a list of running apps held in memory,
 * and checks what the views built on it show and do. A test changes the service in one of two
 * ways: showReading() puts a finished reading in place at once, while a refresh or a press on a
 * control starts work that ends later and has to be waited for. The views hold on to the desk's
 * service, so each test declares its ZoomDesk first and the desk outlives them. The library test
 * instead reads the service inside the previews' own store.
 */
#include "services/windows/ZoomMeetingService.h"
#include "store/AppStore.h"
#include "support/Gaps.h"
#include "support/MemoryAccessibility.h"
#include "support/MemoryRunningApps.h"
#include "support/PaintRecorder.h"
#include "ui/library/LibraryPreviews.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/calendar/MeetingCenterTile.h"
#include "ui/windows/ZoomMeetingPanel.h"
#include "ui/windows/ZoomMeetingTile.h"

#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Given both to the running app in ZoomDesk and to tree.meeting(), so that the app and its
// accessible tree belong to one process.
constexpr qint32 meetingPid = 5151;

// A meeting service over a Zoom of memory whose walks a test can hold at a gate.
struct ZoomDesk
{
    // The order of these members matters: the bus is built on the tree, and the service takes the
    // addresses of the bus and the apps. Destruction runs the other way, so the service goes
    // before what it points to.
    MemoryAccessibleTree tree;
    MemoryAccessibilityBus bus { tree };
    MemoryRunningApps apps;
    ZoomMeetingService service { &bus, &apps };

    ZoomDesk()
    {
        // Zoom is running from the start but has no meeting in the tree. A test that needs a
        // toolbar calls tree.meeting(meetingPid) before it reads.
        RunningApp zoom;
        zoom.pid = meetingPid;
        zoom.name = u"Zoom"_s;
        zoom.bundleIdentifier = u"Zoom"_s;
        apps.setApps({ zoom });
    }

    // Connects and waits for the first reading.
    void connectAndRead()
    {
        service.setConnected(true);
        service.refresh();
        // On a timeout the macro by default fails the test and returns from this helper alone, so
        // the caller still runs its next line.
        QTRY_VERIFY_WITH_TIMEOUT(!service.isLoading(), 20000);
    }
};

// With HALVORN_TEST_RENDERS naming a folder, the view is drawn there in both schemes, to be
// looked at.
void keepRenders(QWidget &view, const QString &name)
{
    const QString folder = qEnvironmentVariable("HALVORN_TEST_RENDERS");
    // An unset variable reads as an empty string, so an ordinary run draws nothing and leaves the
    // view as it was.
    if (folder.isEmpty()) {
        return;
    }
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        view.setPalette(Theme::palette(scheme));
        view.setAutoFillBackground(true);
        // heightForWidth() is -1 for a widget whose height does not depend on its width; the size
        // hint's height is used then.
        view.resize(QSize(340, view.heightForWidth(340) > 0 ? view.heightForWidth(340) : view.sizeHint().height()));
        view.grab().save(folder + u'/' + name + (scheme == ColorScheme::dark ? u"-dark.png"_s : u"-light.png"_s));
    }
}

} // namespace

// The Zoom tile, panel and the meeting centre's controls, offscreen.
class ZoomViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tileFollowsTheService();
    void tileHeaderHasTheDefaultSpacing();
    void panelOffersWhatZoomShows();
    void panelHoldsStillWhileReading();
    void panelPressesZoomsControl();
    void meetingCentreControls();
    void libraryShowsASampleMeeting();
};

// One tile is read again after each change of the service, with no call to the tile in between, so
// its texts must come from the service's present state.
void ZoomViewsTest::tileFollowsTheService()
{
    ZoomDesk desk;
    ZoomMeetingTile tile(desk.service);
    QCOMPARE(tile.texts(), (QStringList { u"ZOOM"_s, u"—"_s, u"Connect Zoom"_s }));
    desk.service.setConnected(true);
    QCOMPARE(tile.texts(), (QStringList { u"ZOOM"_s, u"—"_s, u"Open meeting controls"_s }));
    // Microphone and video only; the others stay drawn, muted.
    desk.service.showReading({ { ZoomAction::microphone, u"Mute"_s }, { ZoomAction::video, u"Start Video"_s } }, 0,
                             u"5:00"_s);
    QCOMPARE(tile.texts(), (QStringList { u"ZOOM"_s, u"5:00"_s, u"0"_s }));
    // The spoken label uses the actions' own names, not Zoom's: "Start Video" is read as "Video".
    QCOMPARE(tile.accessibleLabel(), u"Zoom offers: Microphone, Video"_s);
    // A missing count drops the third text altogether, unlike the count of 0 above, which is
    // shown. A missing duration falls back to the dash.
    desk.service.showReading({ { ZoomAction::microphone, u"Mute"_s } }, std::nullopt, std::nullopt);
    QCOMPARE(tile.texts(), (QStringList { u"ZOOM"_s, u"—"_s }));

    // A control Zoom does not offer is drawn muted: against all four offered, only the symbols
    // of the missing ones change.
    const auto drawn = [&desk, &tile](std::map<ZoomAction, QString> actions) {
        // The count and duration are the same for each picture, so two pictures can differ by
        // their actions alone.
        desk.service.showReading(std::move(actions), 3, u"1:00"_s);
        QImage picture(180, 64, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        tile.paint(painter, QRectF(8, 0, 164, 64), ColorScheme::light);
        return picture;
    };
    // The leftmost column where two pictures differ; -1 where they do not.
    const auto firstDifference = [](const QImage &a, const QImage &b) {
        // Columns are the outer loop, so the first differing pixel found is also the leftmost one.
        for (int x = 0; x < a.width(); ++x) {
            for (int y = 0; y < a.height(); ++y) {
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    return x;
                }
            }
        }
        return -1;
    };
    const QImage all = drawn({ { ZoomAction::microphone, u"Mute"_s }, { ZoomAction::video, u"Stop Video"_s },
                               { ZoomAction::share, u"Share"_s }, { ZoomAction::leave, u"Leave"_s } });
    const QImage microphoneOnly = drawn({ { ZoomAction::microphone, u"Mute"_s } });
    const QImage videoOnly = drawn({ { ZoomAction::video, u"Stop Video"_s } });
    // The video-only picture lacks the microphone, share and leave, so it first differs from the
    // full one at the microphone's symbol. The microphone-only picture keeps that symbol and must
    // first differ further right. A -1 from either comparison fails the checks.
    const int withoutMicrophone = firstDifference(all, videoOnly);
    const int withMicrophone = firstDifference(all, microphoneOnly);
    QVERIFY(withoutMicrophone >= 0);
    QVERIFY(withMicrophone > withoutMicrophone);
}

// The header's camera, "ZOOM" and the duration sit the stack's default 8 points apart.
void ZoomViewsTest::tileHeaderHasTheDefaultSpacing()
{
    ZoomDesk desk;
    ZoomMeetingTile tile(desk.service);
    const QRectF frame(8, 0, 164, 64);
    PaintRecorder recorder(QSize(180, 64));
    {
        // The inner scope ends the painter before the recorder's marks are read.
        QPainter painter(&recorder);
        tile.paint(painter, frame, ColorScheme::dark);
    }
    const auto marks = recorder.marks();
    const auto zoom = std::find_if(marks.cbegin(), marks.cend(),
                                   [](const PaintRecorder::Mark &mark) { return mark.text == u"ZOOM"_s; });
    QVERIFY(zoom != marks.cend());
    // The camera is as wide as a symbol of caption size, so "ZOOM" should start at 8 + camera + 8,
    // give or take half a point.
    const double camera = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::caption));
    QVERIFY2(std::abs(zoom->rect.left() - (frame.left() + camera + 8)) <= 0.5,
             qPrintable(QString::number(zoom->rect.left() - frame.left() - camera)));
}

void ZoomViewsTest::panelOffersWhatZoomShows()
{
    ZoomDesk desk;
    // Switched off before the panel is built, so that the panel opens with its accessibility
    // button showing.
    desk.bus.enabled = false;
    ZoomMeetingPanel panel(desk.service);
    panel.show();
    QVERIFY(panel.accessibilityButton()->isVisible());
    QCOMPARE(panel.connectButton()->text(), u"Connect Zoom"_s);
    QVERIFY(!panel.disconnectButton()->isVisible());
    QVERIFY(!panel.errorLabel()->isVisible());
    panel.accessibilityButton()->click();
    QVERIFY(!panel.accessibilityButton()->isVisible());

    // Connected, but Zoom shows no toolbar: every control disabled under its own name.
    panel.connectButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!desk.service.isLoading(), 20000);
    QCOMPARE(panel.connectButton()->text(), u"Refresh Zoom"_s);
    QCOMPARE(panel.participantsLabel()->text(), u"Participants unavailable"_s);
    QCOMPARE(panel.durationLabel()->text(), u"Duration unavailable"_s);
    // Looked up by the action's numeric value, not by its place in all(), so this list must keep
    // the order of the ZoomAction values.
    const QStringList names { u"Microphone"_s, u"Video"_s, u"Share Screen"_s, u"Leave Meeting"_s };
    for (const ZoomAction action : ZoomToolbar::all()) {
        QVERIFY(!panel.actionButton(action)->isEnabled());
        QCOMPARE(panel.actionButton(action)->label(), names.at(qsizetype(action)));
    }
    QVERIFY(panel.errorLabel()->isVisible());
    QCOMPARE(panel.errorLabel()->text(), ZoomMeetingService::noToolbarMessage);
    QVERIFY(panel.disconnectButton()->isEnabled());

    // Zoom's own labels, shown as plain text; a count of none is still a count.
    desk.service.showReading({ { ZoomAction::microphone, u"<b>Unmute</b>"_s } }, 0, u"1:02:03"_s);
    QCOMPARE(panel.participantsLabel()->text(), u"0 participants"_s);
    QCOMPARE(panel.durationLabel()->text(), u"1:02:03"_s);
    QCOMPARE(panel.actionButton(ZoomAction::microphone)->label(), u"<b>Unmute</b>"_s);
    // Qt shows a tooltip that looks like markup as rich text, so Zoom's label has to pass through
    // plainToolTip() to keep its tags visible.
    QCOMPARE(panel.actionButton(ZoomAction::microphone)->toolTip(),
             SectionKit::plainToolTip(u"<b>Unmute</b>"_s));
    QVERIFY(panel.actionButton(ZoomAction::microphone)->isEnabled());

    panel.disconnectButton()->click();
    QVERIFY(!desk.service.isConnected());
    QCOMPARE(panel.connectButton()->text(), u"Connect Zoom"_s);
    QVERIFY(!panel.participantsLabel()->isVisible());
}

void ZoomViewsTest::panelHoldsStillWhileReading()
{
    ZoomDesk desk;
    // The meeting has to be in the tree before the first reading, or the controls checked below
    // would be disabled.
    desk.tree.meeting(meetingPid);
    desk.connectAndRead();
    ZoomMeetingPanel panel(desk.service);
    panel.show();
    QVERIFY(panel.actionButton(ZoomAction::leave)->isEnabled());
    QVERIFY(!panel.busyIndicator()->isVisible());
    // The four controls stand the default spacing apart.
    const QList<ZoomAction> actions = ZoomToolbar::all();
    for (qsizetype i = 1; i < actions.size(); ++i) {
        QCOMPARE(gapBetween(*panel.actionButton(actions.at(i - 1)), *panel.actionButton(actions.at(i)),
                            Qt::Horizontal),
                 Theme::defaultSpacing);
    }

    // A new semaphore has no permits, so a walk that waits on it stays held until release(). It is
    // set after the first reading, which therefore runs freely.
    QSemaphore gate;
    desk.tree.gate = &gate;
    panel.connectButton()->click();
    // Checked straight after the click with no wait: loading starts within the click itself, and
    // the held walk keeps it from ending before the checks below.
    QVERIFY(desk.service.isLoading());
    // A small spinner in the header, turning only while the controls are read.
    QVERIFY(panel.busyIndicator()->isVisible());
    QVERIFY(panel.busyIndicator()->isTurning());
    QCOMPARE(panel.busyIndicator()->size(), QSize(16, 16));
    QVERIFY(!panel.connectButton()->isEnabled());
    for (const ZoomAction action : ZoomToolbar::all()) {
        QVERIFY(!panel.actionButton(action)->isEnabled());
    }
    // Disconnect stays usable during a reading, so a slow one cannot lock the user in.
    QVERIFY(panel.disconnectButton()->isEnabled());
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(panel.connectButton()->isEnabled(), 20000);
    // The semaphore is declared after the desk and so is destroyed before it; the tree must not
    // keep its address.
    desk.tree.gate = nullptr;
}

// Follows one click from the panel through the service to the control in the tree, and back as a
// new label.
void ZoomViewsTest::panelPressesZoomsControl()
{
    ZoomDesk desk;
    desk.tree.meeting(meetingPid);
    desk.connectAndRead();
    ZoomMeetingPanel panel(desk.service);
    panel.show();
    QCOMPARE(panel.actionButton(ZoomAction::microphone)->label(), u"Mute"_s);
    QCOMPARE(panel.participantsLabel()->text(), u"4 participants"_s);
    // The labels under the symbols in the desktop's second caption style, the figures in its caption.
    QCOMPARE(QFontInfo(panel.actionButton(ZoomAction::microphone)->font()).pixelSize(), 10);
    QCOMPARE(panel.actionButton(ZoomAction::microphone)->font().letterSpacing(), 0.0);
    QCOMPARE(QFontInfo(panel.participantsLabel()->font()).pixelSize(), 10);
    // Comes after the font checks, since with renders on it changes the panel's palette and size.
    keepRenders(panel, u"ZoomMeetingPanel"_s);
    panel.actionButton(ZoomAction::microphone)->click();
    // "Unmute" comes from a later reading, not from the click itself, hence the wait. The count of
    // presses then shows that one click reached the control once.
    QTRY_COMPARE_WITH_TIMEOUT(panel.actionButton(ZoomAction::microphone)->label(), u"Unmute"_s, 20000);
    QCOMPARE(desk.tree.presses, 1);
}

void ZoomViewsTest::meetingCentreControls()
{
    ZoomDesk desk;
    const QRectF frame(8, 0, 164, 64);
    int joins = 0;
    const MeetingCenterTile centre(u"Sync"_s, u"9:14 AM"_s, [&joins] { ++joins; }, &desk.service);
    // Not connected: both faded, named by their tips, and a press on them is the tile's.
    for (const ZoomAction action : MeetingCenterTile::controls()) {
        QVERIFY(!centre.isEnabled(action));
        // A false result means the tile's controls did not take the press, which leaves it to the
        // tile as a whole.
        QVERIFY(!centre.press(centre.controlButton(action, frame).center(), frame));
    }
    QCOMPARE(centre.toolTip(centre.controlButton(ZoomAction::microphone, frame).center(), frame), u"Microphone"_s);
    QCOMPARE(centre.toolTip(centre.controlButton(ZoomAction::video, frame).center(), frame), u"Video"_s);
    // This point is inside the frame, 2 from its left and top edges, but over no control, so it
    // has no tip.
    QVERIFY(centre.toolTip(QPointF(10, 2), frame).isEmpty());

    // Zoom shows video only: video takes Zoom's label, the microphone stays faded.
    desk.service.setConnected(true);
    desk.service.showReading({ { ZoomAction::video, u"Stop Video"_s }, { ZoomAction::share, u"Share"_s } },
                             std::nullopt, std::nullopt);
    QVERIFY(centre.isEnabled(ZoomAction::video));
    QVERIFY(!centre.isEnabled(ZoomAction::microphone));
    QCOMPARE(centre.toolTip(centre.controlButton(ZoomAction::video, frame).center(), frame), u"Stop Video"_s);
    // A press that is taken returns true and sets the service loading at once, which the next
    // checks rely on.
    QVERIFY(centre.press(centre.controlButton(ZoomAction::video, frame).center(), frame));
    QVERIFY(desk.service.isLoading());
    // While Zoom is read, both are faded; Join still joins.
    QVERIFY(!centre.isEnabled(ZoomAction::video));
    QVERIFY(centre.press(centre.joinButton(frame).center(), frame));
    QCOMPARE(joins, 1);
    // The press left work under way; it is allowed to end before the desk is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!desk.service.isLoading(), 20000);
}

// The sample must be connected and complete without any reading being started here, and a tile
// built on it must show the same duration and count.
void ZoomViewsTest::libraryShowsASampleMeeting()
{
    LibraryPreviews previews;
    const ZoomMeetingService &sample = previews.store().zoom();
    QVERIFY(sample.isConnected());
    QCOMPARE(sample.participants(), std::optional(4));
    QCOMPARE(sample.duration(), std::optional(u"12:45"_s));
    QCOMPARE(sample.label(ZoomAction::leave), std::optional(u"Leave Meeting"_s));
    ZoomMeetingTile card(previews.store().zoom());
    QCOMPARE(card.texts(), (QStringList { u"ZOOM"_s, u"12:45"_s, u"4"_s }));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
QTEST_MAIN(ZoomViewsTest)
#include "ZoomViewsTest.moc"
