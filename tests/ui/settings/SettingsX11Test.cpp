// The settings window as people use it, on a virtual X server with a window manager: rows of
// the sidebar clicked with the pointer, "Add Widgets…", and the window widened.

#include "store/AppStore.h"
#include "support/TestStore.h"
#include "support/XPointer.h"
#include "support/XTools.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/ShellWindows.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class SettingsX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSidebarSwitchesThePaneAndOpensTheLibrary()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        TestStore test;
        AppStore &store = test.create();
        DialogFilePicker files;
        ShellWindows windows(store, files);
        windows.showSettings();
        QWidget *window = windows.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->isActiveWindow());
        auto *view = window->findChild<SettingsView *>();
        QVERIFY(view);
        QCOMPARE(view->section(), u"General"_s);

        // Every row, and back to the first.
        QStringList order = SettingsView::sections().mid(1);
        order.append(u"General"_s);
        for (const QString &title : order) {
            XPointer::click(*view->sidebar()->row(title));
            QTRY_COMPARE(view->section(), title);
            QCOMPARE(view->sidebar()->highlighted(), title);
        }

        XPointer::click(*view->sidebar()->addWidgetsButton());
        QTRY_VERIFY(windows.libraryWindow() && windows.libraryWindow()->isVisible());
        windows.libraryWindow()->close();

        // Widened by the window manager, the sidebar keeps its width and the pane takes the rest.
        XTools::run(u"xdotool"_s, { u"windowsize"_s, QString::number(window->winId()), u"1400"_s, u"700"_s });
        QTRY_COMPARE(view->width(), 1400);
        QCOMPARE(view->sidebar()->width(), 220);
        QVERIFY(view->details()->width() > 1400 - 221 - 2 * 24 - 24);
    }
};

QTEST_MAIN(SettingsX11Test)
#include "SettingsX11Test.moc"
