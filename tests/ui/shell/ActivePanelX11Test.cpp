#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/TestStore.h"
#include "support/XTools.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;
using XTools::windowNamed;

// Moves the pointer there. An absolute move through XTest makes the server send no raw motion
// events, as a real pointer's moves do; the last pixel is therefore a relative step.
void pointAt(const QPoint &point)
{
    run(u"xdotool"_s,
        { u"mousemove"_s, QString::number(point.x() - 1), QString::number(point.y()), u"mousemove_relative"_s,
          u"--"_s, u"1"_s, u"0"_s });
}

// How a row opens its window, and how it closes it again.
struct Opening
{
    std::function<QWidget *()> open;
    std::function<void(QWidget *)> close;
};

} // namespace

// Whether a widget panel, the widget editor or the widget library is open, which keeps the docks
// in view and still.
class ActivePanelX11Test : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QVERIFY(m_home.isValid());
    }

    // The widget panel, the widget editor and the widget library hold the docks; the program's
    // other windows do not.
    void theWidgetWindowsCount_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("counts");
        QTest::addColumn<bool>("minimisable");
        QTest::newRow("library") << u"library"_s << true << true;
        QTest::newRow("widget editor") << u"editor"_s << true << true;
        QTest::newRow("widget panel") << u"widgetPanel"_s << true << false;
        QTest::newRow("settings") << u"settings"_s << false << true;
        QTest::newRow("onboarding") << u"onboarding"_s << false << true;
        QTest::newRow("folder icons") << u"folderIcons"_s << false << true;
        QTest::newRow("app icon") << u"appIcon"_s << false << true;
        QTest::newRow("spaces") << u"spaces"_s << false << true;
    }

    void theWidgetWindowsCount()
    {
        QFETCH(QString, window);
        QFETCH(bool, counts);
        QFETCH(bool, minimisable);

        TestStore test;
        AppStore &store = test.create();
        DialogFilePicker files;
        ShellWindows windows(store, files);
        std::unique_ptr<WidgetPanelWindow> panel;
        const DockWidget widget = store.widgets().value(0);
        const auto hide = [](QWidget *shown) { shown->close(); };
        const QMap<QString, Opening> openings {
            { u"settings"_s,
              { [&] {
                   windows.showSettings();
                   return windows.settingsWindow();
               },
                hide } },
            { u"onboarding"_s,
              { [&] {
                   windows.showOnboarding();
                   return windows.onboardingWindow();
               },
                hide } },
            { u"library"_s,
              { [&] {
                   windows.showLibrary();
                   return windows.libraryWindow();
               },
                hide } },
            { u"folderIcons"_s,
              { [&] {
                   windows.showFolderIcons();
                   return windows.folderIconWindow();
               },
                hide } },
            { u"editor"_s,
              { [&] {
                   windows.editWidget(widget);
                   return windows.editorWindow();
               },
                hide } },
            { u"appIcon"_s,
              { [&] {
                   windows.editAppIcon(u"/usr/share/applications/editor.desktop"_s, u"Editor"_s);
                   return windows.appIconWindow();
               },
                hide } },
            { u"spaces"_s,
              { [&] {
                   windows.showSpaces();
                   return windows.spaceWindow();
               },
                hide } },
            { u"widgetPanel"_s,
              { [&]() -> QWidget * {
                   panel = std::make_unique<WidgetPanelWindow>(store, widget);
                   windows.watch(panel.get());
                   panel->present(QApplication::primaryScreen()->geometry().center(), false);
                   return panel.get();
               },
                hide } },
        };
        const Opening &opening = openings.value(window);

        QSignalSpy changed(&windows, &ShellWindows::activePanelChanged);
        QVERIFY(changed.isValid());
        QVERIFY(!windows.hasActivePanel());
        QWidget *shown = opening.open();
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QCOMPARE(windows.hasActivePanel(), counts);
        if (!counts) {
            opening.close(shown);
            QTRY_VERIFY(!shown->isVisible());
            QCOMPARE(changed.count(), 0);
            return;
        }
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.constLast().at(0).toBool(), true);

        if (minimisable) {
            // Minimised, it is not on screen.
            shown->showMinimized();
            QTRY_VERIFY(!windows.hasActivePanel());
            QCOMPARE(changed.constLast().at(0).toBool(), false);
            shown->showNormal();
            QTRY_VERIFY(windows.hasActivePanel());
            QCOMPARE(changed.constLast().at(0).toBool(), true);
        }

        const qsizetype before = changed.count();
        opening.close(shown);
        QTRY_VERIFY(!windows.hasActivePanel());
        QCOMPARE(changed.count(), before + 1);
        QCOMPARE(changed.constLast().at(0).toBool(), false);
    }

    // The whole program, as the user reported it: a dock that slides in at the bottom edge
    // stays while the widget library opened from it is open, and goes once it is closed.
    void anEdgeDockStaysWhileTheLibraryIsOpen()
    {
        const QString data = m_home.filePath(u"data"_s);
        const QProcessEnvironment env = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!env.isEmpty());

        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        configuration.layout = DockLayout::revealBottom;
        configuration.alignment = u"left"_s;
        configuration.edgeGap = 0;
        configuration.profiles[0].widgets.clear();
        Persistence::save(configuration, data + u"/Halvorn/config.json"_s);

        const QRect screen = QApplication::primaryScreen()->geometry();
        pointAt(screen.center());
        RunningDock halvorn(env);
        QVERIFY(halvorn.started());

        // At the bottom edge the dock slides in.
        QTRY_VERIFY_WITH_TIMEOUT(
            !run(u"xdotool"_s, { u"search"_s, u"--name"_s, u"Halvorn Dock"_s }).isEmpty(), 20000);
        pointAt(QPoint(40, screen.bottom()));
        QRect dock;
        QTRY_VERIFY_WITH_TIMEOUT(!(dock = windowNamed(u"Halvorn Dock"_s)).isEmpty(), 10000);
        QTest::qWait(600);
        dock = windowNamed(u"Halvorn Dock"_s);

        // Its add button, alone in the row and centred on the 84-point surface, opens the library.
        const QPoint add(dock.center().x(), dock.bottom() - 42);
        pointAt(add);
        run(u"xdotool"_s, { u"click"_s, u"1"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"Widgets"_s).isEmpty(), 10000);

        // Well past the hide delay with the pointer away, the dock is still there.
        pointAt(QPoint(screen.right() - 20, screen.top() + 20));
        QTest::qWait(2000);
        QVERIFY(!windowNamed(u"Halvorn Dock"_s).isEmpty());

        // Closed, the library lets it go.
        run(u"wmctrl"_s, { u"-c"_s, u"Widgets"_s });
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Widgets"_s).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Halvorn Dock"_s).isEmpty(), 10000);
    }
};

QTEST_MAIN(ActivePanelX11Test)
#include "ActivePanelX11Test.moc"
