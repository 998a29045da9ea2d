// The settings window as people use it, on a virtual X server with a window manager: rows of
// the sidebar clicked with the pointer, "Add Widgets…", and the window widened.

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11HotKeys.h"
#include "store/AppStore.h"
#include "services/updates/UpdateController.h"
#include "support/Files.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "support/X11ShownDocks.h"
#include "support/XPointer.h"
#include "support/XTools.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"
#include "ui/settings/DockSection.h"
#include "ui/settings/ProfilesSection.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutsSection.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/GlobalHotKeys.h"
#include "ui/shell/ShellCommands.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/ShortcutRecorder.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A section's control once the section is on screen and laid out, scrolled into the pane's view:
// a freshly chosen section is shown by the next pass of the event loop, and until then its
// controls sit at their unplaced positions.
bool reveal(SettingsView &view, QWidget &control)
{
    if (!QTest::qWaitFor([&] { return control.isVisible(); })) {
        return false;
    }
    view.findChild<QScrollArea *>()->ensureWidgetVisible(&control);
    return QTest::qWaitFor([&] { return control.visibleRegion().boundingRect() == control.rect(); });
}

void press(const QString &keys)
{
    XTools::run(u"xdotool"_s, { u"key"_s, keys });
}

// Whether the window manager stacks `upper` above `lower`: its list of windows runs from the
// bottom of the stack to the top.
bool stackedAbove(const QWidget &upper, const QWidget &lower)
{
    const QString out = XTools::run(u"xprop"_s, { u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s });
    QList<quint64> stack;
    for (const QString &id : out.section(u'#', 1).split(u',', Qt::SkipEmptyParts)) {
        stack.append(id.trimmed().toULongLong(nullptr, 16));
    }
    const qsizetype up = stack.indexOf(quint64(upper.winId()));
    const qsizetype low = stack.indexOf(quint64(lower.winId()));
    return up >= 0 && low >= 0 && up > low;
}

} // namespace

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

    // Keys typed and clicks made through the X server reach the sections' controls.
    void theSectionsTakeTypingRecordingAndClicks()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration;
        configuration.profiles
            = { DockProfile { QUuid::createUuid(),
                              u"Work"_s,
                              { DockWidget { QUuid::createUuid(), u"timer"_s, u"Tea"_s, {} } } },
                DockProfile { QUuid::createUuid(), u"Spare"_s, {} } };
        configuration.activeProfileID = configuration.profiles.first().id;
        store.setConfig(configuration);
        DialogFilePicker files;
        ShellWindows windows(store, files);
        windows.showSettings(u"Profiles"_s);
        QWidget *window = windows.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->isActiveWindow());
        auto *view = window->findChild<SettingsView *>();

        // Each keystroke renames, and the field keeps the keyboard.
        auto *profiles = qobject_cast<ProfilesSection *>(view->details());
        QVERIFY(profiles);
        QLineEdit *name = profiles->rows().at(1).name;
        QVERIFY(reveal(*view, *name));
        XPointer::click(*name);
        QTRY_VERIFY(name->hasFocus());
        press(u"ctrl+a"_s);
        QSignalSpy writes(&store, &AppStore::configChanged);
        XTools::run(u"xdotool"_s, { u"type"_s, u"Home"_s });
        QTRY_COMPARE(store.config().profiles.at(1).name, u"Home"_s);
        QCOMPARE(writes.count(), 4);
        QVERIFY(name->hasFocus());

        // Alt+Super+P on the profile prefix keeps Alt and Super.
        XPointer::click(*view->sidebar()->row(u"Shortcuts"_s));
        QTRY_COMPARE(view->section(), u"Shortcuts"_s);
        auto *shortcuts = qobject_cast<ShortcutsSection *>(view->details());
        QVERIFY(shortcuts);
        ShortcutRecorder *prefix = shortcuts->recorder(ShortcutsSection::profiles);
        QVERIFY(reveal(*view, *prefix));
        XPointer::click(*prefix);
        QTRY_VERIFY(prefix->isRecording());
        press(u"alt+super+p"_s);
        QTRY_COMPARE(store.config().desktopOptions().profileModifiers, 2304u);

        XPointer::click(*view->sidebar()->row(u"Dock"_s));
        QTRY_COMPARE(view->section(), u"Dock"_s);
        auto *dock = qobject_cast<DockSection *>(view->details());
        QVERIFY(dock);
        QVERIFY(reveal(*view, *dock->rows().first().edit));
        XPointer::click(*dock->rows().first().edit);
        QTRY_VERIFY(windows.editorWindow() && windows.editorWindow()->isVisible());
        windows.editorWindow()->close();
    }

    // What the Shortcuts section stores is what the desktop's keys do: "Reset" asking for a key
    // another X client holds brings the conflict sentence into the window's alert; once that
    // client lets go, a recorded key and "Reset" again take Ctrl+Alt+Super+D, which then hides
    // and shows the docks.
    void theShortcutsReachTheDesktopsKeys()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        configuration.layout = DockLayout::fixed;
        DesktopOptions options = configuration.desktopOptions();
        options.shortcutKey = 37; // L
        // Ctrl+Alt+Super+Space, which the window manager leaves alone.
        options.commandBarModifiers = 6400;
        configuration.setDesktopOptions(options);
        store.setConfig(configuration);

        // As the program does: the keys follow every change of the layout-relevant settings.
        X11ShownDocks docks(store);
        X11Connection x11;
        X11HotKeys grabs(x11);
        GlobalHotKeys keys(store, grabs);
        connect(&keys, &GlobalHotKeys::docksToggled, docks.controller.get(), &DockController::toggle);
        connect(&store, &AppStore::layoutChanged, &keys, &GlobalHotKeys::setup);
        keys.setup();
        QCOMPARE(store.error(), std::nullopt);
        QTRY_VERIFY(docks.panel() && docks.panel()->isVisible());

        DialogFilePicker files;
        ShellWindows windows(store, files);
        windows.showSettings(u"Shortcuts"_s);
        QWidget *window = windows.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->isActiveWindow());
        auto *view = window->findChild<SettingsView *>();
        auto *shortcuts = qobject_cast<ShortcutsSection *>(view->details());
        QVERIFY(shortcuts);
        QPushButton *reset = shortcuts->resetButton(ShortcutsSection::dock);
        ShortcutRecorder *recorder = shortcuts->recorder(ShortcutsSection::dock);

        // Another program holds Ctrl+Alt+Super+D first.
        auto otherProgram = std::make_unique<X11Connection>();
        auto other = std::make_unique<X11HotKeys>(*otherProgram);
        QVERIFY(other->add(1, Shortcut { 2, 6400 }));
        QVERIFY(reveal(*view, *reset));
        XPointer::click(*reset);
        QTRY_COMPARE(store.config().desktopOptions().shortcutKey, 2u);
        QTRY_VERIFY(view->alert().box() && view->alert().box()->isVisible());
        QCOMPARE(view->alert().box()->text(), GlobalHotKeys::conflictMessage());
        // The key goes to the focused window: the alert, once the window manager has given it focus.
        QTRY_VERIFY_WITH_TIMEOUT(view->alert().box() && view->alert().box()->isActiveWindow(), 20000);
        press(u"Escape"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!view->alert().box(), 20000);

        other.reset();
        otherProgram.reset();
        QVERIFY(reveal(*view, *recorder));
        XPointer::click(*recorder);
        QTRY_VERIFY(recorder->isRecording());
        press(u"ctrl+alt+super+l"_s);
        QTRY_COMPARE(store.config().desktopOptions().shortcutKey, 37u);
        QCOMPARE(store.error(), std::nullopt);
        XPointer::click(*reset);
        QTRY_COMPARE(store.config().desktopOptions().shortcutKey, 2u);
        QCOMPARE(store.error(), std::nullopt);
        press(u"ctrl+alt+super+d"_s);
        QTRY_VERIFY(!docks.panel()->isVisible());
        press(u"ctrl+alt+super+d"_s);
        QTRY_VERIFY(docks.panel()->isVisible());
    }

    // A new user saves the troubleshooting summary: "Export Diagnostics…" clicked, a folder's
    // path and a name typed into the save panel, Return pressed.
    void exportDiagnosticsWritesTheFileWhereChosen()
    {
        TestStore test;
        DialogFilePicker files;
        test.environment.filePicker = &files;
        AppStore &store = test.create();
        ShellWindows windows(store, files);
        windows.showSettings(u"General"_s);
        QWidget *window = windows.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *view = window->findChild<SettingsView *>();
        QVERIFY(view);
        QPushButton *exporting = nullptr;
        for (QPushButton *button : view->details()->findChildren<QPushButton *>()) {
            if (button->text() == u"Export Diagnostics…"_s) {
                exporting = button;
            }
        }
        QVERIFY(exporting);
        QVERIFY(reveal(*view, *exporting));
        XPointer::click(*exporting);
        QTRY_VERIFY(files.dialog() && files.dialog()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(files.dialog()->isActiveWindow(), 20000);
        auto *name = files.dialog()->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        QTRY_VERIFY_WITH_TIMEOUT(name->hasFocus(), 20000);
        QCOMPARE(name->text(), u"Halvorn-Diagnostics.json"_s);

        const QString path = test.folder.filePath(u"For support.json"_s);
        press(u"ctrl+a"_s);
        XTools::run(u"xdotool"_s, { u"type"_s, u"--delay"_s, u"20"_s, path });
        QTRY_COMPARE(name->text(), path);
        press(u"Return"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 20000);
        QTRY_VERIFY(!files.dialog());
        const QJsonObject summary = QJsonDocument::fromJson(readFile(path)).object();
        QCOMPARE(summary.size(), 10);
        QCOMPARE(summary.value(u"profileCount"_s).toInt(), 1);
        QCOMPARE(summary.value(u"displayCount"_s).toInt(), 1);
        QVERIFY(!store.error());
    }

    // "Check for Updates…" in a copy whose update settings are wrong, chosen again and again: each
    // time the settings window comes up with its alert above it, the alert has the keyboard, and
    // a click on the window brings the alert back to the front.
    void theUpdatesAlertStaysAboveTheSettings()
    {
        TestStore test;
        AppStore &store = test.create();
        X11ShownDocks docks(store);
        QTRY_VERIFY(docks.panel() && docks.panel()->isVisible());
        DialogFilePicker files;
        ShellWindows windows(store, files);
        RecordingOpener opener;
        UpdateController updates { UpdateController::Setup {
            BuildInfo { { BuildInfoKey::feedAddress, u"https://example.com/updates/appcast.xml"_s } } } };
        ShellCommands commands(store, windows, *docks.controller, updates, opener);
        for (int round = 0; round < 3; ++round) {
            commands.run(ShellCommand::updates);
            QWidget *window = windows.settingsWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            auto *view = window->findChild<SettingsView *>();
            QVERIFY(view);
            QTRY_VERIFY(view->alert().box() && view->alert().box()->isVisible());
            QMessageBox *box = view->alert().box();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QTRY_VERIFY_WITH_TIMEOUT(stackedAbove(*box, *window), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(box->isActiveWindow(), 20000);

            XPointer::click(*view->sidebar(), QPoint(20, 20));
            QTest::qWait(300);
            QTRY_VERIFY_WITH_TIMEOUT(stackedAbove(*box, *window), 10000);
            QVERIFY(view->alert().box() == box);

            XPointer::click(*box->buttons().first());
            QTRY_VERIFY_WITH_TIMEOUT(!view->alert().box(), 10000);
            QVERIFY(!store.error());
            window->close();
            QTRY_VERIFY(!window->isVisible());
        }
    }
};

QTEST_MAIN(SettingsX11Test)
#include "SettingsX11Test.moc"
