// The Layout section on a real X server, once with a window manager that reports full-screen
// windows and moves windows on request (openbox) and once on the bare server, where the settings
// that need one are said to do nothing. Which of the two runs is told by HALVORN_WINDOW_MANAGER.

#include "model/shell/MenuBarSummary.h"
#include "store/AppStore.h"
#include "support/TestStore.h"
#include "ui/settings/LayoutSection.h"
#include "ui/settings/SettingsView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

class LayoutSectionX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCaptionShowsOnlyWithoutAWindowManagerThatHelps()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on an X server");
        const QString manager = qEnvironmentVariable("HALVORN_WINDOW_MANAGER");
        QVERIFY2(manager == u"openbox"_s || manager == u"none"_s, "say which window manager runs");
        TestStore test;
        AppStore &store = test.create();
        SettingsView view(store, u"Layout"_s);
        view.resize(868, 610);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *section = qobject_cast<LayoutSection *>(view.details());
        QVERIFY(section);
        if (manager == u"openbox"_s) {
            QVERIFY(!section->windowManagerCaption());
            return;
        }
        QVERIFY(section->windowManagerCaption());
        QCOMPARE(section->windowManagerCaption()->text(),
                 u"This window manager doesn't report full-screen windows or let Halvorn move windows, so "
                 u"these two settings do nothing here."_s);
        QVERIFY(section->windowManagerCaption()->isVisibleTo(&view));
    }

    // Under openbox alone there is no desktop dock to hand over: the layouts that would hand it
    // over say so, as the welcome window does, and promise no change to its auto-hide.
    void theHandOverLayoutsSayThereIsNoDesktopDock()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        configuration.layout = DockLayout::replace;
        store.setConfig(configuration);
        SettingsView view(store, u"Layout"_s);
        view.resize(868, 610);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *section = qobject_cast<LayoutSection *>(view.details());
        QVERIFY(section);
        QVERIFY(section->autoHideCaption()->isVisibleTo(&view));
        QCOMPARE(section->autoHideCaption()->text(), u"There is no desktop dock here to hand over."_s);
        QCOMPARE(section->autoHideCaption()->text(), *handOverNote(DockLayout::replace, false));
    }
};

QTEST_MAIN(LayoutSectionX11Test)
#include "LayoutSectionX11Test.moc"
