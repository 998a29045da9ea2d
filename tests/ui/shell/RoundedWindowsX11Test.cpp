/*
 * Takes a picture of the whole screen before a window opens and another once it has settled, then
 * compares the two at the window's corners, at its centre and along the diagonals in from the
 * corners. The data rows cross four windows with a compositor absent and present. A row that wants
 * a compositor starts xcompmgr itself and waits for it to be gone at the end, since the rows share
 * one X server and initTestCase checks its state only once.
 */
#include "platform/Compositing.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/shell/CommandBarWindow.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/ShellWindows.h"
#include "ui/system/DisplayIdentification.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What the desktop shows where no window is (a compositor draws its own grey there instead).
const QColor roundedDesktopColour(0x30, 0x70, 0xb0);

// Allows 8 steps in each channel and ignores alpha: against a red of 48, 56 still matches and 57
// does not.
bool closeTo(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
        && std::abs(a.blue() - b.blue()) <= 8;
}

} // namespace

// The program's rounded windows show the desktop in their corners, with a compositor and
// without one, where their see-through corners would otherwise show black.
class RoundedWindowsX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QCOMPARE(QProcess::execute(u"xsetroot"_s, { u"-solid"_s, roundedDesktopColour.name() }), 0);
        // A compositor already running would spoil the rows without one, and would end the wait
        // for xcompmgr before it had taken over.
        QVERIFY(!Compositing::running());
    }

    void theCornersShowTheDesktop_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("compositor");
        for (const bool compositor : { false, true }) {
            const QString with = compositor ? u", with a compositor"_s : u", without a compositor"_s;
            for (const QString &window :
                 { u"command bar"_s, u"status panel"_s, u"library"_s, u"display label"_s }) {
                QTest::newRow(qPrintable(window + with)) << window << compositor;
            }
        }
    }

    void theCornersShowTheDesktop()
    {
        QFETCH(QString, window);
        QFETCH(bool, compositor);

        // Declared before the windows, so it outlives them. A failed check returns early, and
        // destroying the QProcess then kills the compositor.
        QProcess manager;
        if (compositor) {
            manager.start(u"xcompmgr"_s, {});
            QVERIFY(manager.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(Compositing::running(), 10000);
        }

        // What the screen shows before the window comes: its corners must show the same.
        QTest::qWait(300);
        const QImage before = QApplication::primaryScreen()->grabWindow(0).toImage();

        TestStore test;
        AppStore &store = test.create();
        RecordingOpener opener;
        DialogFilePicker files;
        ShellWindows windows(store, files);
        CommandBarWindow bar(store, opener);
        MenuBarPanel statusPanel;
        QWidget *shown = nullptr;
        if (window == u"command bar") {
            bar.show();
            shown = bar.window();
        } else if (window == u"status panel") {
            statusPanel.show(QRect(600, 0, 24, 24), store);
            shown = statusPanel.window();
        } else if (window == u"library") {
            windows.showLibrary();
            shown = windows.libraryWindow();
        } else {
            DisplayIdentification::show(test.clock);
            // value(0) gives null for an empty list, so a missing label fails the check below
            // instead of reading out of range.
            shown = DisplayIdentification::labels().value(0);
        }
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // The growing panels have settled and the server holds the last frame.
        QTest::qWait(700);

        const double ratio = shown->devicePixelRatioF();
        // Widgets measure in points, the grabbed image in pixels: at a ratio of 2, a window at
        // (100, 50) of 300 by 200 becomes (200, 100) of 600 by 400.
        const QRect frame(QPoint(qRound(shown->x() * ratio), qRound(shown->y() * ratio)),
                          (QSizeF(shown->size()) * ratio).toSize());
        const QImage screen = QApplication::primaryScreen()->grabWindow(0).toImage();
        const QList<QPoint> corners { frame.topLeft() + QPoint(1, 1), frame.topRight() + QPoint(-1, 1),
                                      frame.bottomLeft() + QPoint(1, -1),
                                      frame.bottomRight() + QPoint(-1, -1) };
        for (const QPoint &corner : corners) {
            const QColor seen = screen.pixelColor(corner);
            const QColor desktop = before.pixelColor(corner);
            QVERIFY2(closeTo(seen, desktop),
                     qPrintable(u"%1 instead of %2 at (%3, %4)"_s.arg(seen.name(), desktop.name(),
                                                                      QString::number(corner.x()),
                                                                      QString::number(corner.y()))));
        }
        // Without this, a window that never painted would pass the corner checks.
        QVERIFY(!closeTo(screen.pixelColor(frame.center()), before.pixelColor(frame.center())));
        // Along the curve no pixel is darker than both the desktop and the window's own fill.
        const int reach = int(16 * ratio);
        const QList<QPoint> inward { QPoint(1, 1), QPoint(-1, 1), QPoint(1, -1), QPoint(-1, -1) };
        for (qsizetype c = 0; c < corners.size(); ++c) {
            // Takes back the one-pixel inset, so the walk begins at the frame's outermost pixel.
            // The fill is read at step `reach`, one past the last step tested.
            const QPoint start = corners[c] - inward[c];
            const int fill = screen.pixelColor(start + inward[c] * reach).lightness();
            const int desktop = before.pixelColor(start).lightness();
            for (int step = 0; step < reach; ++step) {
                const QPoint at = start + inward[c] * step;
                const QColor seen = screen.pixelColor(at);
                // The desktop colour has a lightness of 112, so with a fill of 240 the floor is
                // 112 - 24 = 88, and a black pixel fails.
                QVERIFY2(seen.lightness() >= std::min(fill, desktop) - 24,
                         qPrintable(u"a dark fringe, %1, at (%2, %3)"_s.arg(
                             seen.name(), QString::number(at.x()), QString::number(at.y()))));
            }
        }

        shown->close();
        if (compositor) {
            manager.terminate();
            manager.waitForFinished(5000);
            // The next row must not find this compositor still at work.
            QTRY_VERIFY_WITH_TIMEOUT(!Compositing::running(), 10000);
        }
    }
};

QTEST_MAIN(RoundedWindowsX11Test)
#include "RoundedWindowsX11Test.moc"
