/*
 * Drives the keyboard lock and the display labels with real key presses and clicks, sent by
 * xdotool through the X server. The screen is first split by xrandr into two monitors, which the
 * tests share, and is put back after the last one. Time comes from a manual clock, so deadlines
 * are reached by advancing it, while whatever passes through the X server is polled for with a
 * timeout. Each test builds its own connection, grab, cleaner and overlays, or its own button and
 * labels.
 */
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyboardGrab.h"
#include "services/system/KeyboardCleaner.h"
#include "support/ManualClock.h"
#include "ui/system/DisplayIdentification.h"
#include "ui/system/KeyboardCleaningOverlay.h"

#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A failed QVERIFY2 returns from this helper only: the test is marked as failed, but the caller
// carries on with its next line.
void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(10000), qPrintable(program));
    QVERIFY2(process.exitCode() == 0,
             qPrintable(program + u' ' + arguments.join(u' ') + u": "_s
                        + QString::fromUtf8(process.readAllStandardError())));
}

// Splits the X screen into two monitors side by side, or puts the one monitor back.
void setTwoMonitors(bool two)
{
    // Monitors left by an earlier, interrupted run are removed first, so the split starts from one
    // screen whatever came before.
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() != u"screen"_s) {
            run(u"xrandr"_s, { u"--delmonitor"_s, screen->name() });
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 1, 10000);
    if (!two) {
        return;
    }
    // The geometry reads width/mm x height/mm + x + y. The two monitors cover columns 0 to 799 and
    // 800 to 1599, both 900 pixels high. The real output goes to the left one; the right one has
    // none.
    run(u"xrandr"_s, { u"--setmonitor"_s, u"left"_s, u"800/0x900/0+0+0"_s, u"screen"_s });
    run(u"xrandr"_s, { u"--setmonitor"_s, u"right"_s, u"800/0x900/0+800+0"_s, u"none"_s });
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);
}

// A window of this program that takes typing, focused by the window manager.
struct TypingWindow
{
    QLineEdit edit;

    TypingWindow()
    {
        // At x 900 the window lies on the right monitor, which begins at 800.
        edit.setGeometry(900, 100, 300, 40);
        edit.show();
        edit.activateWindow();
    }

    // Both are needed: Qt's own focus widget, and the window being the active one, which the
    // window manager decides.
    bool focused() const { return QApplication::focusWidget() == &edit && edit.isActiveWindow(); }
};

// The keys go to whatever holds the X focus, not to a chosen widget, so a test waits for its
// window's focus before it types.
void type(const QString &text)
{
    run(u"xdotool"_s, { u"type"_s, u"--delay"_s, u"20"_s, text });
}

} // namespace

// The keyboard lock, its overlays and the display labels on a real X server with openbox: what
// typing reaches, what covers each monitor, and where clicks go.
class SystemOverlaysX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run under tests/support/with-x.sh");
        setTwoMonitors(true);
    }

    void cleanupTestCase() { setTwoMonitors(false); }

    void theLockSwallowsTypingUntilEscape()
    {
        ManualClock clock;
        X11Connection x11;
        X11KeyboardGrab grab(x11);
        KeyboardCleaner cleaner(&grab, clock);
        KeyboardCleaningOverlays overlays(cleaner);
        // The window is open and proven to take typing before the lock starts; otherwise the
        // missing "cd" below would show nothing.
        TypingWindow window;
        QTRY_VERIFY_WITH_TIMEOUT(window.focused(), 10000);
        type(u"ab"_s);
        QTRY_COMPARE(window.edit.text(), u"ab"_s);

        cleaner.start();
        QVERIFY2(cleaner.isActive(), qPrintable(cleaner.error()));
        // One overlay on each monitor, covering it.
        const QList<KeyboardCleaningOverlay *> covering = overlays.overlays();
        QCOMPARE(covering.size(), 2);
        for (qsizetype index = 0; index < covering.size(); ++index) {
            QTRY_VERIFY(covering.at(index)->isVisible());
            QCOMPARE(covering.at(index)->geometry(), QGuiApplication::screens().at(index)->geometry());
        }
        QCOMPARE(covering.first()->countdownLabel()->text(), u"Keys are paused for 45 seconds."_s);
        // The countdown in the desktop's title 3 style, on the shown overlay.
        QCOMPARE(QFontInfo(covering.first()->countdownLabel()->font()).pixelSize(), 15);
        QCOMPARE(covering.first()->countdownLabel()->font().letterSpacing(), 0.0);

        type(u"cd"_s);
        run(u"xdotool"_s, { u"key"_s, u"shift+Return"_s });
        // That nothing arrives cannot be polled for, so stray keys get a fixed 300 ms to reach the
        // window.
        QTest::qWait(300);
        QCOMPARE(window.edit.text(), u"ab"_s);
        QVERIFY(cleaner.isActive());

        clock.advance(3s);
        QCOMPARE(covering.first()->countdownLabel()->text(), u"Keys are paused for 42 seconds."_s);

        run(u"xdotool"_s, { u"key"_s, u"Escape"_s });
        QTRY_VERIFY(!cleaner.isActive());
        QTRY_VERIFY(overlays.overlays().isEmpty());
        // Ending early keeps the count: 45 less the 3 seconds advanced is 42, and the manual clock
        // has not moved since.
        QCOMPARE(cleaner.remaining(), 42);

        // The keyboard is back.
        type(u"ef"_s);
        QTRY_COMPARE(window.edit.text(), u"abef"_s);
    }

    void theFinishButtonAndTheDeadlineEndTheLock()
    {
        ManualClock clock;
        X11Connection x11;
        X11KeyboardGrab grab(x11);
        KeyboardCleaner cleaner(&grab, clock);
        KeyboardCleaningOverlays overlays(cleaner);
        cleaner.start();
        QVERIFY(cleaner.isActive());
        auto *finish = overlays.overlays().first()->findChild<QPushButton *>();
        QVERIFY(finish);
        QTRY_VERIFY(finish->isVisible());
        const QPoint centre = finish->mapToGlobal(finish->rect().center());
        // The pointer is not held: the button takes a real click.
        run(u"xdotool"_s,
            { u"mousemove"_s, QString::number(centre.x()), QString::number(centre.y()), u"click"_s, u"1"_s });
        QTRY_VERIFY(!cleaner.isActive());

        // The same cleaner starts a second time, with the full 45 seconds again. The check follows
        // the advance without waiting, so the lock has to end within that call.
        cleaner.start();
        clock.advance(45s);
        QVERIFY(!cleaner.isActive());
        QCOMPARE(cleaner.remaining(), 0);
        QTRY_VERIFY(overlays.overlays().isEmpty());
    }

    void displayLabelsLetClicksThroughAndGo()
    {
        ManualClock clock;
        QPushButton beneath(u"beneath"_s);
        beneath.setWindowFlags(Qt::FramelessWindowHint);
        const QRect left = QGuiApplication::screens().first()->geometry();
        // Centred on the left monitor, the 400 x 300 button surrounds the 220 x 130 label shown at
        // the same centre, so the click below falls where both are.
        QRect area(0, 0, 400, 300);
        area.moveCenter(left.center());
        beneath.setGeometry(area);
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath));
        QSignalSpy clicked(&beneath, &QPushButton::clicked);

        DisplayIdentification::show(clock);
        // A second call while the labels are up must leave one label for each monitor: two in all,
        // not four.
        DisplayIdentification::show(clock);
        const QList<QWidget *> labels = DisplayIdentification::labels();
        QCOMPARE(labels.size(), 2);
        for (qsizetype index = 0; index < labels.size(); ++index) {
            QTRY_VERIFY(labels.at(index)->isVisible());
            QCOMPARE(labels.at(index)->geometry().center(),
                     QGuiApplication::screens().at(index)->geometry().center());
            QCOMPARE(labels.at(index)->size(), QSize(220, 130));
            // On the screen, so that the click lands on it.
            QVERIFY(QTest::qWaitForWindowExposed(labels.at(index), 20000));
        }
        run(u"xdotool"_s,
            { u"mousemove"_s, QString::number(left.center().x()), QString::number(left.center().y()),
              u"click"_s, u"1"_s });
        QTRY_COMPARE(clicked.count(), 1);

        // The labels last 3 seconds: still there at 2999 ms, gone with the next one.
        clock.advance(2999ms);
        QCOMPARE(DisplayIdentification::labels().size(), 2);
        clock.advance(1ms);
        QTRY_VERIFY(DisplayIdentification::labels().isEmpty());
    }
};

QTEST_MAIN(SystemOverlaysX11Test)
#include "SystemOverlaysX11Test.moc"
