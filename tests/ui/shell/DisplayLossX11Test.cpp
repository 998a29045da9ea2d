// The program's floating windows when the display they stand on goes: two monitors of a virtual
// X server with a window manager, and the second one taken away.

#include "model/shell/WidgetPanelPlacement.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "support/XMonitors.h"
#include "support/XTools.h"
#include "ui/shell/CommandBarWindow.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString text(const QRect &rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class DisplayLossX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
    }

    // Two displays side by side, the window on the right one, which then goes: the window comes
    // whole onto the left one's visible frame (a widget panel 8 points inside its edges, beside
    // the edge it stood over), or, hanging from the status item as a menu does, closes.
    void aWindowFollowsItsDisplayAway_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("widget panel") << u"widget panel"_s;
        QTest::newRow("command bar") << u"command bar"_s;
        QTest::newRow("status panel") << u"status panel"_s;
        QTest::newRow("library") << u"library"_s;
        QTest::newRow("widget editor") << u"editor"_s;
    }

    void aWindowFollowsItsDisplayAway()
    {
        QFETCH(QString, window);
        XMonitors monitors(XMonitors::halves());
        QVERIFY(monitors.ready());
        const QScreen *right = XMonitors::named(u"right"_s);
        QVERIFY(right);
        const QRect away = right->availableGeometry();

        TestStore test;
        AppStore &store = test.create();
        DialogFilePicker files;
        ShellWindows windows(store, files);
        RecordingOpener opener;
        CommandBarWindow bar(store, opener);
        MenuBarPanel statusPanel;
        std::unique_ptr<WidgetPanelWindow> panel;
        QWidget *shown = nullptr;
        if (window == u"widget panel") {
            panel = std::make_unique<WidgetPanelWindow>(store, store.widgets().value(0));
            panel->present(away.center(), false, true);
            shown = panel.get();
        } else if (window == u"command bar") {
            bar.show();
            shown = bar.window();
        } else if (window == u"status panel") {
            statusPanel.show(QRect(away.center().x(), away.top(), 24, 24), store);
            shown = statusPanel.window();
        } else {
            if (window == u"library") {
                windows.showLibrary();
                shown = windows.libraryWindow();
            } else {
                windows.editWidget(store.widgets().value(0));
                shown = windows.editorWindow();
            }
        }
        QVERIFY(shown);
        // The windows that open on the pointer's display or in the middle of one are moved onto
        // the right display, as the user may move them.
        if (window != u"status panel" && window != u"widget panel") {
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            QTest::qWait(200);
            QRect frame = shown->frameGeometry();
            frame.moveCenter(away.center());
            shown->move(frame.topLeft());
        }
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QTRY_VERIFY2(away.contains(XTools::placeOf(shown->winId())),
                     qPrintable(text(XTools::placeOf(shown->winId()))));
        QTest::qWait(200);

        QVERIFY(XMonitors::remove(u"right"_s));
        if (window == u"status panel") {
            QTRY_VERIFY(!statusPanel.isShowing());
            QVERIFY(!shown->isVisible());
            return;
        }
        const double margin = window == u"widget panel" ? WidgetPanelPlacement::margin : 0;
        const QRect left = QApplication::primaryScreen()->availableGeometry();
        const QRect inside = left.adjusted(int(margin), int(margin), -int(margin), -int(margin));
        QTRY_VERIFY2_WITH_TIMEOUT(
            inside.contains(XTools::placeOf(shown->winId())),
            qPrintable(text(XTools::placeOf(shown->winId())) + u" outside "_s + text(inside)), 10000);
        QVERIFY(shown->isVisible());
        if (window == u"widget panel") {
            QCOMPARE(XTools::placeOf(shown->winId()).right(), inside.right());
        }
    }
};

QTEST_MAIN(DisplayLossX11Test)
#include "DisplayLossX11Test.moc"
