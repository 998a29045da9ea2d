// The YouTube video tile in a real dock on a virtual X server with a window manager: the browser
// window is captured only while the dock shows the tile.

#include "platform/Clock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DisplayList.h"
#include "platform/x11/X11DockWindowSystem.h"
#include "platform/x11/X11FullScreenWatcher.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11WindowCapture.h"
#include "platform/x11/X11WindowControl.h"
#include "services/handover/DockPreferences.h"
#include "services/media/BrowserVideoPreview.h"
#include "services/media/MediaService.h"
#include "services/media/VideoCaptureOutput.h"
#include "support/TestStore.h"
#include "support/XTools.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString dockVideoTitle = u"Known Video"_s;

// Moves the pointer there; the last pixel is a relative step, as a real pointer's moves are.
void dockVideoPointAt(int x, int y)
{
    XTools::run(u"xdotool"_s,
                { u"mousemove"_s, QString::number(x - 1), QString::number(y), u"mousemove_relative"_s,
                  u"--"_s, u"1"_s, u"0"_s });
}

} // namespace

class VideoDockX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capturesOnlyWhileTheDockShowsTheTile();
};

void VideoDockX11Test::capturesOnlyWhileTheDockShowsTheTile()
{
    X11Connection x11;
    QVERIFY(x11.isConnected());
    X11WindowCapture capture(x11);

    // The browser: a window of Chrome's class with the video's title.
    QProcess browser;
    browser.start(QStringLiteral(HALVORN_X11_TEST_WINDOW),
                  { u"--instance"_s, u"google-chrome"_s, u"--class"_s, u"Google-chrome"_s, u"--title"_s,
                    dockVideoTitle + u" - YouTube"_s, u"--size"_s, u"640x400"_s, u"--undecorated"_s,
                    u"--video"_s, u"80,60,320,180"_s });
    QVERIFY(browser.waitForStarted());
    CapturedWindow shown;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const CapturedWindow &window : capture.windows()) {
                if (window.pid == qint32(browser.processId()) && window.onScreen
                    && window.frame.size() == QSize(640, 400)) {
                    shown = window;
                    return true;
                }
            }
            return false;
        },
        20000));

    // A dock at the bottom edge that shows itself when the pointer comes, with the video tile.
    dockVideoPointAt(800, 600);
    TestStore test;
    test.environment.windowCapture = &capture;
    AppStore &store = test.create();
    DockConfiguration configuration = store.config();
    for (DockProfile &profile : configuration.profiles) {
        profile.widgets.clear();
    }
    configuration.layout = DockLayout::revealBottom;
    store.setConfig(configuration);
    store.add(u"nowPlayingYouTubeVideo"_s);
    QTemporaryDir preferencesFolder;
    DockPreferences preferences(preferencesFolder.path());
    X11WindowControl control(x11);
    X11DisplayList displays(x11, control);
    X11DockWindowSystem windows(x11);
    X11PointerMonitor pointer(x11);
    X11FullScreenWatcher fullScreen(x11);
    DockController controller(store, preferences,
                              DockServices { displays, windows, pointer, fullScreen, Clock::system() });
    controller.setMayShow(true);
    QTRY_VERIFY(controller.panel(u"screen"_s));
    DockPanel &panel = *controller.panel(u"screen"_s);
    QTRY_VERIFY(!panel.isShown());

    BrowserVideoPreview &preview = store.media().video();
    preview.enable();
    PlaybackSnapshot reading = PlaybackSnapshot::idle(test.clock.now());
    reading.title = dockVideoTitle;
    reading.playing = true;
    reading.videoViewport = VideoViewport {
        80, 60, 320, 180, 640, 400, 640, 400, double(shown.frame.x()), double(shown.frame.y())
    };
    preview.refresh(reading, MediaSource::chrome);
    QVERIFY(preview.output());

    // Hidden at its edge, the dock's tile is no viewer: the capture's thread sleeps.
    QTest::qWait(500);
    QCOMPARE(preview.viewers(), 0);
    QCOMPARE(preview.output()->wakeUps(), 0u);

    dockVideoPointAt(800, 1199);
    QTRY_VERIFY(panel.isShown());
    QTRY_VERIFY(!preview.image().isNull());
    QVERIFY(preview.output()->wakeUps() > 0);

    dockVideoPointAt(800, 300);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.isShown(), 10000);
    QTRY_COMPARE(preview.viewers(), 0);
    // A beat already under way may still finish.
    QTest::qWait(150);
    const quint64 woken = preview.output()->wakeUps();
    QTest::qWait(600);
    QCOMPARE(preview.output()->wakeUps(), woken);

    // Shown again, the capture goes on.
    dockVideoPointAt(800, 1199);
    QTRY_VERIFY(panel.isShown());
    QTRY_VERIFY(preview.output()->wakeUps() > woken + 2);

    browser.kill();
    browser.waitForFinished();
}

QTEST_MAIN(VideoDockX11Test)
#include "VideoDockX11Test.moc"
