#include "support/ShownShellWindow.h"
#include "support/TestStore.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/ShellWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString rectText(const QRect &rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A button's place on the screen once every scroll area around it has brought it into view.
QRect scrolledTo(QAbstractButton &button)
{
    for (QWidget *around = button.parentWidget(); around; around = around->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(around)) {
            scroll->ensureWidgetVisible(&button, 0, 0);
        }
    }
    QApplication::processEvents();
    return QRect(button.mapToGlobal(QPoint(0, 0)), button.size());
}

} // namespace

// The program's own windows on screens of several sizes and densities (the test runs on more
// than one X server, see the CMakeLists.txt), with a dock along the bottom: a window opens at
// its own size where there is room, and otherwise stays on the screen clear of the dock, with
// its title bar and every button in reach.
class ScreenFitX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
    }

    void eachWindowStaysOnTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("size");
        // Whether it has a title bar of the window manager's.
        QTest::addColumn<bool>("titled");
        // Whether the dock comes only once the window is open, as at the first start.
        QTest::addColumn<bool>("dockLater");
        // Whether its content leaves room for a scroll bar inside its own width, so that short
        // of room in height only it keeps that width.
        QTest::addColumn<bool>("keepsWidth");
        // The height of free area (in points) from which the window shows whole, nothing of it
        // scrolled out of sight (but a settings section, which scrolls in its pane); 0 for none.
        QTest::addColumn<int>("wholeFrom");
        // 1920 by 1080 pixels at twice the density, with the dock: 460 points.
        QTest::newRow("settings") << u"settings"_s << QSize(868, 610) << true << false << false << 460;
        QTest::newRow("onboarding") << u"onboarding"_s << QSize(580, 560) << true << false << false << 460;
        QTest::newRow("onboarding, the dock laid out later")
            << u"onboarding"_s << QSize(580, 560) << true << true << false << 460;
        QTest::newRow("library") << u"library"_s << QSize(820, 620) << false << false << false << 0;
        QTest::newRow("folder icons") << u"folderIcons"_s << QSize(980, 680) << true << false << false << 0;
        // The editor as large as its content, a connected widget's longest form.
        QTest::newRow("widget editor") << u"editor"_s << QSize(510, 635) << true << false << true << 0;
        QTest::newRow("widget editor, the dock laid out later")
            << u"editor"_s << QSize(510, 635) << true << true << true << 0;
        QTest::newRow("app icon") << u"appIcon"_s << QSize(520, 420) << true << false << false << 0;
        QTest::newRow("spaces") << u"spaces"_s << QSize(520, 460) << true << false << false << 0;
    }

    void eachWindowStaysOnTheScreen()
    {
        QFETCH(QString, window);
        QFETCH(QSize, size);
        QFETCH(bool, titled);
        QFETCH(bool, dockLater);
        QFETCH(bool, keepsWidth);
        QFETCH(int, wholeFrom);

        TestStore test;
        AppStore &store = test.create();
        // A connected widget: the editor's longest form.
        store.add(u"dropbox"_s);
        const DockWidget widget = store.widgets().constLast();
        DialogFilePicker files;
        ShellWindows windows(store, files);
        // A dock 80 points high along the bottom, standing over other windows.
        const QRect visible = QApplication::primaryScreen()->availableGeometry();
        const QRect dock(visible.left() + 20, visible.bottom() - 79, visible.width() - 40, 80);
        QList<QRect> docks;
        if (!dockLater) {
            docks.append(dock);
        }
        windows.setDockFrames([&docks] { return docks; });
        const auto open = [&] { return showShellWindow(windows, window, widget); };

        QWidget *shown = open();
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        if (titled) {
            // The window manager's frame has come, and the window has been fitted to it.
            QTRY_VERIFY(shown->frameGeometry().top() < shown->geometry().top());
        }
        QTest::qWait(300);
        if (dockLater) {
            docks.append(dock);
            windows.keepClearOfDocks();
        }
        QCOMPARE(shown->screen()->availableGeometry(), visible);
        const QRect area = visible.adjusted(0, 0, 0, -80);
        const QRect frame = shown->frameGeometry();
        // A window of one size can still be made smaller, its content scrolling.
        const bool fixed = shown->minimumSize() == shown->maximumSize();
        const QSize least = (fixed ? shown->minimumSizeHint() : shown->minimumSize()) + (frame.size() - shown->size());
        if (least.width() > area.width() || least.height() > area.height()) {
            // Larger than it can be made: in the top left corner, where it can be moved from.
            QCOMPARE(frame.topLeft(), area.topLeft());
            return;
        }
        QVERIFY2(area.contains(frame), qPrintable(u"the window stands at %1 on a free area of %2"_s
                                                      .arg(rectText(frame), rectText(area))));

        const QSize room = area.size() - (frame.size() - shown->size());
        if (size.width() <= room.width() && size.height() <= room.height()) {
            // Room enough: its own size, and nothing scrolls.
            QCOMPARE(shown->size(), size);
            for (const QScrollArea *scroll : shown->findChildren<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly)) {
                QVERIFY(!scroll->verticalScrollBar()->isVisible());
                QVERIFY(!scroll->horizontalScrollBar()->isVisible());
            }
        }
        if (keepsWidth && size.width() <= room.width() && size.height() > room.height()) {
            // Short of room in height only: its own width, the scroll bar inside it, and the
            // content drawn whole across.
            QCOMPARE(shown->width(), size.width());
            for (const QScrollArea *scroll : shown->findChildren<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly)) {
                QVERIFY(!scroll->horizontalScrollBar()->isVisible());
            }
        }
        // Whatever scrolls does so on its own: never a scroll bar beside another.
        for (const QScrollBar *bar : shown->findChildren<QScrollBar *>()) {
            if (!bar->isVisible()) {
                continue;
            }
            for (const QScrollBar *outer : shown->findChildren<QScrollBar *>()) {
                const auto *area
                    = qobject_cast<const QAbstractScrollArea *>(outer->parentWidget()->parentWidget());
                QVERIFY2(outer == bar || !outer->isVisible() || outer->orientation() != bar->orientation()
                             || !area || !area->viewport()->isAncestorOf(bar),
                         qPrintable(u"a scroll bar shows beside another, in a window at %1"_s.arg(
                             rectText(shown->geometry()))));
            }
        }
        if (wholeFrom > 0 && area.height() >= wholeFrom) {
            // Every button shows, none scrolled out of sight or cut.
            const auto *settings = shown->findChild<SettingsView *>();
            for (QAbstractButton *button : shown->findChildren<QAbstractButton *>()) {
                if (!button->isVisible() || (settings && settings->details()->isAncestorOf(button))) {
                    continue;
                }
                const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
                QVERIFY2(button->visibleRegion() == QRegion(button->rect())
                             && shown->geometry().contains(place),
                         qPrintable(u"\"%1\" (%2) shows %3 of %4 in a window at %5"_s.arg(
                             button->text(), QString::fromLatin1(button->metaObject()->className()),
                             rectText(button->visibleRegion().boundingRect()), rectText(button->rect()),
                             rectText(shown->geometry()))));
            }
        }
        // Every button can be brought into view on the screen, inside the window.
        const QList<QAbstractButton *> buttons = shown->findChildren<QAbstractButton *>();
        QVERIFY(!buttons.isEmpty());
        for (QAbstractButton *button : buttons) {
            if (!button->isVisible()) {
                continue;
            }
            const QRect place = scrolledTo(*button);
            QVERIFY2(area.contains(place) && shown->geometry().contains(place),
                     qPrintable(u"\"%1\" (%2) stands at %3 in a window at %4"_s.arg(
                         button->text(), QString::fromLatin1(button->metaObject()->className()), rectText(place),
                         rectText(shown->geometry()))));
        }
    }
};

QTEST_MAIN(ScreenFitX11Test)
#include "ScreenFitX11Test.moc"
