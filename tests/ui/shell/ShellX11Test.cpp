#include "model/commandbar/CommandUsageStore.h"
#include "platform/files/DesktopOpener.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11HotKeys.h"
#include "services/commandbar/CommandBarModel.h"
#include "support/RecordingOpener.h"
#include "support/ShownShellWindow.h"
#include "support/TestStore.h"
#include "support/X11ShownDocks.h"
#include "support/XTools.h"
#include "ui/commandbar/CommandBarList.h"
#include "ui/commandbar/CommandBarRow.h"
#include "ui/commandbar/CommandBarView.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"
#include "ui/shell/ApplicationMenu.h"
#include "ui/shell/CommandBarWindow.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/GlobalHotKeys.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

QString runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        qWarning() << program << arguments << "failed:" << process.readAllStandardError();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Presses keys as the keyboard would, to whichever window holds it.
void press(const QString &keys)
{
    runProgram(u"xdotool"_s, { u"key"_s, keys });
}

// The window that has the keyboard focus, by the X server.
quint64 focusedWindow()
{
    return runProgram(u"xdotool"_s, { u"getwindowfocus"_s }).toULongLong();
}

// One property of a window as xprop prints it.
QString windowProperty(const QWidget &window, const QString &name)
{
    return runProgram(u"xprop"_s, { u"-id"_s, QString::number(window.winId()), name });
}

// Motif's decoration bits of the two buttons.
constexpr uint minimiseButton = 0x20;
constexpr uint maximiseButton = 0x40;

// Whether the window asks the window manager for a button: unless its Motif hints leave the
// button out of the decorations they list (or, with "all" set, take it away).
bool offersButton(const QWidget &window, uint button)
{
    const QString hints = windowProperty(window, u"_MOTIF_WM_HINTS"_s);
    const QStringList fields = hints.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (fields.size() < 3) {
        return true;
    }
    bool ok = false;
    const uint flags = fields[0].trimmed().toUInt(&ok, 16);
    const uint decorations = fields[2].trimmed().toUInt(&ok, 16);
    constexpr uint decorationsSet = 0x2;
    constexpr uint all = 0x1;
    if (!(flags & decorationsSet)) {
        return true;
    }
    return (decorations & all) ? !(decorations & button) : bool(decorations & button);
}

// The window is mapped and not hidden away on another workspace.
bool isViewable(const QWidget &window)
{
    return runProgram(u"xwininfo"_s, { u"-id"_s, QString::number(window.winId()) })
        .contains(u"Map State: IsViewable"_s);
}

// Counts the grabs the program asks for, passing them on to the real ones.
class CountingHotKeys : public HotKeys
{
public:
    explicit CountingHotKeys(HotKeys &keys)
        : m_keys(keys)
    {
        connect(&m_keys, &HotKeys::pressed, this, &HotKeys::pressed);
    }

    bool add(int id, const Shortcut &shortcut) override
    {
        ++adds;
        return m_keys.add(id, shortcut);
    }
    void clear() override
    {
        ++clears;
        m_keys.clear();
    }

    int adds = 0;
    int clears = 0;

private:
    HotKeys &m_keys;
};

// Another program's window, active.
class OtherWindow
{
public:
    explicit OtherWindow(const QString &title)
    {
        m_process.start(QStringLiteral(HALVORN_X11_TEST_WINDOW), { u"--title"_s, title });
        QVERIFY(m_process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!runProgram(u"xdotool"_s, { u"search"_s, u"--name"_s, title }).isEmpty(),
                                 10000);
        id = runProgram(u"xdotool"_s, { u"search"_s, u"--name"_s, title }).section(u'\n', 0, 0).toULongLong();
        runProgram(u"wmctrl"_s, { u"-a"_s, title });
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), id, 10000);
    }
    ~OtherWindow()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }

    quint64 id = 0;

private:
    QProcess m_process;
};

// Stands in for the desktop's file manager and keeps the items it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

// What another program pastes from the clipboard. The bar's own process answers the request,
// so its event loop keeps running while the reader waits.
QString pastedElsewhere()
{
    QProcess reader;
    reader.start(u"xclip"_s, { u"-o"_s, u"-selection"_s, u"clipboard"_s });
    [&] { QTRY_COMPARE_WITH_TIMEOUT(reader.state(), QProcess::NotRunning, 10000); }();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// A command bar key of the tests' own, so that a test may hold the default in another client.
void useCommandBarKey(AppStore &store, const Shortcut &shortcut)
{
    DockConfiguration configuration = store.config();
    DesktopOptions options = configuration.desktopOptions();
    options.commandBarKey = shortcut.key;
    options.commandBarModifiers = shortcut.modifiers;
    configuration.setDesktopOptions(options);
    store.setConfig(configuration);
}

const Shortcut commandBarKey { 49, 0x1900 };

const QString conflict
    = u"A Halvorn shortcut is already used by another app. Choose a different shortcut in Settings."_s;

} // namespace

class ShellX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        // The installed applications the command bar finds: three of the test's own.
        QVERIFY(m_data.isValid());
        QDir(m_data.path()).mkpath(u"home/applications"_s);
        QDir(m_data.path()).mkpath(u"system"_s);
        for (const QString &name : { u"Alpha"_s, u"Alder"_s, u"Almond"_s }) {
            QFile entry(m_data.filePath(u"home/applications/"_s + name.toLower() + u".desktop"_s));
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(u"[Desktop Entry]\nType=Application\nName=%1\nExec=true\n"_s.arg(name).toUtf8());
        }
        qputenv("XDG_DATA_HOME", m_data.filePath(u"home"_s).toLocal8Bit());
        // The command bar searches the files of this home, not the user's.
        qputenv("HOME", m_data.filePath(u"home"_s).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_data.filePath(u"system"_s).toLocal8Bit());
    }

    void theDocksHotKeyHidesAndShowsTheDocks()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        configuration.layout = DockLayout::fixed;
        store.setConfig(configuration);
        useCommandBarKey(store, commandBarKey);
        X11ShownDocks docks(store);
        X11Connection x11;
        X11HotKeys grabs(x11);
        GlobalHotKeys keys(store, grabs);
        connect(&keys, &GlobalHotKeys::docksToggled, docks.controller.get(), &DockController::toggle);
        keys.setup();
        QVERIFY(!store.error());
        QTRY_VERIFY(docks.panel() && docks.panel()->isVisible());

        // Ctrl+Alt+Super+D by default.
        press(u"ctrl+alt+super+d"_s);
        QTRY_VERIFY(!docks.panel()->isVisible());
        QVERIFY(docks.controller->isManuallyHidden());
        // Caps Lock on does not turn the key off.
        press(u"Caps_Lock"_s);
        press(u"ctrl+alt+super+d"_s);
        press(u"Caps_Lock"_s);
        QTRY_VERIFY(docks.panel()->isVisible());
        QVERIFY(!docks.controller->isManuallyHidden());
    }

    void theDigitKeysSelectProfiles()
    {
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        const DockProfile first = configuration.profiles.value(0);
        const DockProfile second { QUuid::createUuid(), u"Work"_s, {} };
        configuration.profiles.append(second);
        store.setConfig(configuration);
        useCommandBarKey(store, commandBarKey);
        X11Connection x11;
        X11HotKeys grabs(x11);
        GlobalHotKeys keys(store, grabs);
        keys.setup();
        QVERIFY(!store.error());

        press(u"ctrl+alt+super+1"_s);
        QTRY_COMPARE(store.profile().id, second.id);
        // There is no third profile: the key does nothing.
        press(u"ctrl+alt+super+2"_s);
        QTest::qWait(300);
        QCOMPARE(store.profile().id, second.id);
        press(u"ctrl+alt+super+0"_s);
        QTRY_COMPARE(store.profile().id, first.id);
    }

    void aKeyHeldByAnotherProgramIsAConflictUntilItIsFree()
    {
        TestStore test;
        AppStore &store = test.create();
        useCommandBarKey(store, commandBarKey);
        // Another program holds the command bar's key.
        X11Connection otherProgram;
        auto other = std::make_unique<X11HotKeys>(otherProgram);
        QVERIFY(other->add(1, commandBarKey));

        X11Connection x11;
        X11HotKeys grabs(x11);
        CountingHotKeys counting(grabs);
        GlobalHotKeys keys(store, counting);
        QSignalSpy commandBar(&keys, &GlobalHotKeys::commandBarToggled);
        QSignalSpy docks(&keys, &GlobalHotKeys::docksToggled);
        keys.setup();
        QCOMPARE(
            store.error(),
            u"A Halvorn shortcut is already used by another app. Choose a different shortcut in Settings."_s);
        // The other keys were taken all the same; the held one reaches the other program only.
        press(u"ctrl+alt+super+d"_s);
        QTRY_COMPARE(docks.size(), 1);
        press(u"ctrl+alt+super+space"_s);
        QTest::qWait(300);
        QCOMPARE(commandBar.size(), 0);
        QSignalSpy otherPressed(other.get(), &HotKeys::pressed);
        press(u"ctrl+alt+super+space"_s);
        QTRY_COMPARE(otherPressed.size(), 1);

        // Until the settings change, the key is not tried again.
        const int tried = counting.adds;
        other.reset();
        keys.setup();
        QCOMPARE(counting.adds, tried);

        // Once the other program has let go, the next change of the settings takes the key.
        DockConfiguration configuration = store.config();
        DesktopOptions options = configuration.desktopOptions();
        options.profileShortcutEnabled = false;
        configuration.setDesktopOptions(options);
        store.setConfig(configuration);
        keys.setup();
        // The message stays until the next one or its dismissal.
        QVERIFY(store.error());
        press(u"ctrl+alt+super+space"_s);
        QTRY_COMPARE(commandBar.size(), 1);

        // Unchanged settings touch no grab.
        const int adds = counting.adds;
        const int clears = counting.clears;
        keys.setup();
        configuration = store.config();
        configuration.layout = DockLayout::floating;
        store.setConfig(configuration);
        keys.setup();
        QCOMPARE(counting.adds, adds);
        QCOMPARE(counting.clears, clears);
        // The digits were given back: another program can take them now.
        X11Connection laterProgram;
        X11HotKeys later(laterProgram);
        QVERIFY(later.add(1, { 29, 6400 }));
    }

    // Alt+Space, the command bar's key where the design comes from, is the window manager's
    // window menu here as in GNOME and Plasma; the default is one they leave free.
    void theDefaultCommandBarKeyIsFree_data()
    {
        QTest::addColumn<Shortcut>("shortcut");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("free");
        const DesktopOptions defaults;
        QTest::newRow("the default") << Shortcut { defaults.commandBarKey, defaults.commandBarModifiers }
                                     << u"ctrl+alt+space"_s << true;
        QTest::newRow("alt space") << Shortcut { 49, 0x0800 } << u"alt+space"_s << false;
    }

    void theDefaultCommandBarKeyIsFree()
    {
        QFETCH(Shortcut, shortcut);
        QFETCH(QString, keys);
        QFETCH(bool, free);
        TestStore test;
        AppStore &store = test.create();
        if (shortcut != Shortcut { DesktopOptions().commandBarKey, DesktopOptions().commandBarModifiers }) {
            useCommandBarKey(store, shortcut);
        }
        X11Connection x11;
        X11HotKeys grabs(x11);
        GlobalHotKeys hotKeys(store, grabs);
        QSignalSpy commandBar(&hotKeys, &GlobalHotKeys::commandBarToggled);
        hotKeys.setup();
        QCOMPARE(store.error(), free ? std::nullopt : std::optional(conflict));
        if (free) {
            press(keys);
            QTRY_COMPARE(commandBar.size(), 1);
        }
    }

    // The application menu's keys work in every window of the program, pop-ups included.
    void theApplicationKeysWorkInEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("keys");
        // The command asked for, or none when the window is to close.
        QTest::addColumn<std::optional<ShellCommand>>("command");
        using Command = ShellCommand;
        const std::optional<Command> closes;
        QTest::newRow("settings, Ctrl+W") << u"settings"_s << u"ctrl+w"_s << closes;
        QTest::newRow("widget panel, Ctrl+W") << u"widget panel"_s << u"ctrl+w"_s << closes;
        QTest::newRow("command bar, Ctrl+W") << u"command bar"_s << u"ctrl+w"_s << closes;
        QTest::newRow("status panel, Ctrl+W") << u"status panel"_s << u"ctrl+w"_s << closes;
        QTest::newRow("widget panel, Ctrl+,")
            << u"widget panel"_s << u"ctrl+comma"_s << std::optional(Command::settings);
        QTest::newRow("command bar, Ctrl+N")
            << u"command bar"_s << u"ctrl+n"_s << std::optional(Command::library);
        QTest::newRow("status panel, Ctrl+Q")
            << u"status panel"_s << u"ctrl+q"_s << std::optional(Command::quit);
        QTest::newRow("settings, Ctrl+,")
            << u"settings"_s << u"ctrl+comma"_s << std::optional(Command::settings);
    }

    void theApplicationKeysWorkInEveryWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, keys);
        QFETCH(std::optional<ShellCommand>, command);

        TestStore test;
        AppStore &store = test.create();
        ApplicationMenu menu;
        QSignalSpy commands(&menu, &ApplicationMenu::command);
        const QList<QAction *> keyed = menu.keyedActions();
        DialogFilePicker files;
        ShellWindows windows(store, files);
        windows.setActions(keyed);
        RecordingOpener opener;
        CommandBarWindow bar(store, opener);
        bar.setActions(keyed);
        MenuBarPanel statusPanel;
        statusPanel.setActions(keyed);
        std::unique_ptr<WidgetPanelWindow> widgetPanel;

        QPointer<QWidget> shown;
        if (window == u"settings") {
            windows.showSettings();
            shown = windows.settingsWindow();
            QTRY_VERIFY(shown->isActiveWindow());
        } else if (window == u"widget panel") {
            widgetPanel = std::make_unique<WidgetPanelWindow>(store, store.widgets().value(0));
            widgetPanel->addActions(keyed);
            widgetPanel->present(QPoint(600, 600), false);
            shown = widgetPanel.get();
            QTRY_VERIFY(shown->isActiveWindow());
        } else if (window == u"command bar") {
            bar.show();
            shown = bar.window();
            QTRY_VERIFY(shown->isActiveWindow());
            runProgram(u"xdotool"_s, { u"type"_s, u"al"_s });
            QTRY_COMPARE(bar.model()->query(), u"al"_s);
        } else {
            statusPanel.show(QRect(600, 0, 24, 24), store);
            shown = statusPanel.window();
            QTRY_COMPARE(QApplication::activePopupWidget(), shown.data());
        }
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QTest::qWait(200);

        press(keys);
        if (command) {
            QTRY_COMPARE(commands.size(), 1);
            QCOMPARE(commands.at(0).at(0).value<ShellCommand>(), *command);
            return;
        }
        QTRY_VERIFY(!shown->isVisible());
        QCOMPARE(commands.size(), 0);
        if (window == u"command bar") {
            // Closed like any other way: the next opening starts blank.
            QVERIFY(bar.model()->query().isEmpty());
        }
        if (window == u"status panel") {
            QVERIFY(!statusPanel.isShowing());
        }
    }

    void theCommandBarTakesTheKeyboardAndGivesItBack()
    {
        TestStore test;
        AppStore &store = test.create();
        RecordingOpener opener;
        OtherWindow editor(u"Editor"_s);

        CommandBarWindow bar(store, opener);
        bar.show();
        QVERIFY(bar.window());
        QVERIFY(QTest::qWaitForWindowExposed(bar.window()));
        // A window of its own that has the keyboard focus, no pop-up grabbing the pointer.
        QTRY_VERIFY(bar.window()->isActiveWindow());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QTest::qWait(200);

        // 640 × 58, centred, its top a third of the visible height down.
        const QRect visible = QApplication::primaryScreen()->availableGeometry();
        QCOMPARE(visible, QRect(0, 0, 1200, 900));
        QTRY_COMPARE(XTools::placeOf(bar.window()->winId()), QRect(280, 300, 640, 58));

        runProgram(u"xdotool"_s, { u"type"_s, u"al"_s });
        QTRY_COMPARE(bar.model()->query(), u"al"_s);
        // The three apps are among the results, first.
        QTRY_VERIFY(bar.model()->results().size() >= 3);
        QCOMPARE(bar.model()->results().at(0).title, u"Alder"_s);
        const int count = int(bar.model()->results().size());
        // The window grew to show them, its top in place.
        QTRY_COMPARE(XTools::placeOf(bar.window()->winId()).height(),
                     58 + 1 + std::min(46 * count + 10, 360));
        QCOMPARE(XTools::placeOf(bar.window()->winId()).top(), 300);
        QCOMPARE(bar.model()->selection(), 0);
        press(u"Down"_s);
        QTRY_COMPARE(bar.model()->selection(), 1);
        press(u"shift+Tab"_s);
        QTRY_COMPARE(bar.model()->selection(), 0);
        press(u"shift+Tab"_s);
        QTRY_COMPARE(bar.model()->selection(), count - 1);
        // Control-Tab is not the bar's: the selection stays.
        press(u"ctrl+Tab"_s);
        QTest::qWait(200);
        QCOMPARE(bar.model()->selection(), count - 1);

        press(u"Escape"_s);
        QTRY_VERIFY(!bar.window()->isVisible());
        QVERIFY(bar.model()->query().isEmpty());
        QVERIFY(bar.model()->results().isEmpty());
        QTRY_COMPARE(focusedWindow(), editor.id);

        // The next showing starts blank and is placed again.
        bar.show();
        QTRY_VERIFY(bar.window()->isVisible());
        QVERIFY(bar.model()->query().isEmpty());
        QVERIFY(static_cast<QLineEdit *>(bar.window()->focusWidget())->text().isEmpty());
        bar.hide();
        QTRY_COMPARE(focusedWindow(), editor.id);
    }

    // The bar comes up on whichever workspace the user is on and never in a task bar or pager.
    void theCommandBarShowsOnEveryWorkspace()
    {
        TestStore test;
        AppStore &store = test.create();
        RecordingOpener opener;
        CommandBarWindow bar(store, opener);
        const auto expectEverywhere = [&] {
            QTRY_VERIFY(isViewable(*bar.window()));
            QTRY_COMPARE(windowProperty(*bar.window(), u"_NET_WM_DESKTOP"_s),
                         u"_NET_WM_DESKTOP(CARDINAL) = 4294967295"_s);
            const QString state = windowProperty(*bar.window(), u"_NET_WM_STATE"_s);
            QVERIFY2(state.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s)
                         && state.contains(u"_NET_WM_STATE_SKIP_PAGER"_s)
                         && state.contains(u"_NET_WM_STATE_ABOVE"_s),
                     qPrintable(state));
        };
        const auto switchTo = [](int workspace) {
            runProgram(u"wmctrl"_s, { u"-s"_s, QString::number(workspace) });
            QTRY_VERIFY(runProgram(u"xprop"_s, { u"-root"_s, u"_NET_CURRENT_DESKTOP"_s })
                            .endsWith(u"= "_s + QString::number(workspace)));
        };
        QVERIFY2(runProgram(u"wmctrl"_s, { u"-d"_s }).count(u'\n') >= 1,
                 "the window manager has one workspace");

        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.window()));
        expectEverywhere();
        // Switching workspaces while it is open keeps it in view.
        switchTo(1);
        QTest::qWait(200);
        QVERIFY(isViewable(*bar.window()));
        // Hidden and called up again on the other workspace, it is still on every one.
        bar.hide();
        QTRY_VERIFY(!isViewable(*bar.window()));
        bar.show();
        expectEverywhere();
        switchTo(0);
        QTest::qWait(200);
        QVERIFY(isViewable(*bar.window()));
        bar.hide();
    }

    // The bar as a new user meets it: called up by its hot key over another program's window,
    // driven by the keyboard and the pointer, and leaving its results where that program can
    // take them.
    void theCommandBarAsAUserMeetsIt()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "run on a private session bus (dbus-run-session)");
        FakeFileManager fileManager;
        QVERIFY(bus.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(u"org.freedesktop.FileManager1"_s));
        const QString report = m_data.filePath(u"home/quarterly-report.txt"_s);
        QFile reportFile(report);
        QVERIFY(reportFile.open(QIODevice::WriteOnly));
        reportFile.close();

        TestStore test;
        AppStore &store = test.create();
        DesktopOpener opener(bus);
        CommandBarWindow bar(store, opener);
        X11Connection x11;
        X11HotKeys grabs(x11);
        GlobalHotKeys hotKeys(store, grabs);
        connect(&hotKeys, &GlobalHotKeys::commandBarToggled, &bar, &CommandBarWindow::toggle);
        hotKeys.setup();
        OtherWindow editor(u"Editor"_s);
        const auto showByHotKey = [&] {
            press(u"ctrl+alt+space"_s);
            QTRY_VERIFY(bar.isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), quint64(bar.window()->winId()), 10000);
        };

        // A calculation is copied for any program to paste, and the bar goes.
        showByHotKey();
        runProgram(u"xdotool"_s, { u"type"_s, u"2+2"_s });
        QTRY_COMPARE(bar.model()->query(), u"2+2"_s);
        QTRY_COMPARE(bar.model()->selected()->kind, CommandItem::Kind::calculation);
        press(u"Return"_s);
        QTRY_VERIFY(!bar.isVisible());
        QCOMPARE(pastedElsewhere(), u"4"_s);

        // Escape hands the keyboard back to the window that had it.
        showByHotKey();
        press(u"Escape"_s);
        QTRY_VERIFY(!bar.isVisible());
        QTRY_COMPARE(focusedWindow(), editor.id);

        // A click on another window leaves the bar where it is.
        showByHotKey();
        const QRect other = XTools::placeOf(bar.window()->winId()).translated(0, -200);
        runProgram(u"xdotool"_s,
                   { u"mousemove"_s, QString::number(other.left() + 20),
                     QString::number(std::max(5, other.top())), u"click"_s, u"1"_s });
        QTest::qWait(300);
        QVERIFY(bar.isVisible());
        press(u"ctrl+alt+space"_s);
        QTRY_VERIFY(!bar.isVisible());

        // Ctrl+R on a file shows it in the file manager and hides the bar.
        showByHotKey();
        runProgram(u"xdotool"_s, { u"type"_s, u"quarterly"_s });
        const auto reportRow = [&] {
            const QList<CommandItem> &results = bar.model()->results();
            for (qsizetype row = 0; row < results.size(); ++row) {
                if (results.at(row).path == report) {
                    return int(row);
                }
            }
            return -1;
        };
        QTRY_COMPARE(bar.model()->query(), u"quarterly"_s);
        // The store's clock is the test's: the pause after typing passes when it says so.
        test.clock.advance(CommandBarModel::fileSearchDelay);
        QTRY_VERIFY_WITH_TIMEOUT(reportRow() >= 0, 10000);
        for (int row = reportRow(); row > 0; --row) {
            press(u"Down"_s);
        }
        QTRY_COMPARE(bar.model()->selected()->path, report);
        press(u"ctrl+r"_s);
        QTRY_COMPARE(fileManager.shown, QList<QStringList> { { QUrl::fromLocalFile(report).toString() } });
        QTRY_VERIFY(!bar.isVisible());

        // A click on the third row carries it out.
        showByHotKey();
        runProgram(u"xdotool"_s, { u"type"_s, u"al"_s });
        QTRY_VERIFY(bar.model()->results().size() >= 3);
        const QString third = bar.model()->results().at(2).id;
        QWidget *rows = bar.view()->list().viewport();
        QTRY_VERIFY(rows->isVisible());
        QTest::qWait(100);
        const QPoint target = rows->mapToGlobal(CommandBarList::rowRect(2, rows->width()).center().toPoint());
        runProgram(
            u"xdotool"_s,
            { u"mousemove"_s, QString::number(target.x()), QString::number(target.y()), u"click"_s, u"1"_s });
        QTRY_VERIFY(!bar.isVisible());
        QCOMPARE(CommandUsageStore::load(store.paths().dataFolder).records.value(third).count, 1);

        bus.unregisterService(u"org.freedesktop.FileManager1"_s);
        bus.unregisterObject(u"/org/freedesktop/FileManager1"_s);
    }

    void eachWindowOpensWithItsTitleAndSize_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("kept");
        // Only a window that can change its size offers to maximise and to minimise; the others
        // are titled and closable only, and the library has no title bar.
        QTest::addColumn<bool>("buttons");
        QTest::newRow("settings") << u"settings"_s << u"Halvorn Settings"_s << QSize(868, 610) << true
                                  << true;
        QTest::newRow("onboarding") << u"onboarding"_s << u"Welcome to Halvorn"_s << QSize(580, 560) << true
                                    << false;
        QTest::newRow("library") << u"library"_s << u"Widgets"_s << QSize(820, 620) << true << false;
        QTest::newRow("folder icons")
            << u"folderIcons"_s << u"Folder Icons"_s << QSize(980, 680) << true << true;
        // As large as the editor's content: the first widget has no connection.
        QTest::newRow("widget editor")
            << u"editor"_s << u"Edit Widget"_s << QSize(510, 430) << false << false;
        QTest::newRow("app icon") << u"appIcon"_s << u"App Icon"_s << QSize(520, 420) << false << false;
        QTest::newRow("spaces") << u"spaces"_s << u"Spaces"_s << QSize(520, 460) << true << false;
    }

    void eachWindowOpensWithItsTitleAndSize()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(bool, kept);
        QFETCH(bool, buttons);

        TestStore test;
        AppStore &store = test.create();
        DialogFilePicker files;
        ShellWindows windows(store, files);
        const DockWidget widget = store.widgets().value(0);
        const auto open = [&] { return showShellWindow(windows, window, widget); };

        QPointer<QWidget> first = open();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), title);
        QTRY_VERIFY(first->isActiveWindow());
        QTRY_COMPARE(XTools::placeOf(first->winId()).size(), size);
        QVERIFY2(offersButton(*first, maximiseButton) == buttons,
                 qPrintable(windowProperty(*first, u"_MOTIF_WM_HINTS"_s)));
        QVERIFY2(offersButton(*first, minimiseButton) == buttons,
                 qPrintable(windowProperty(*first, u"_MOTIF_WM_HINTS"_s)));

        // Another window comes in front; opening this one again brings it forward.
        OtherWindow other(u"Other"_s);
        QTRY_VERIFY(!first->isActiveWindow());
        QPointer<QWidget> second = open();
        QTRY_VERIFY(second->isActiveWindow());
        if (kept) {
            QCOMPARE(second.data(), first.data());
        } else {
            // The editors are made anew; the earlier one is gone.
            QVERIFY(second.data() != first.data());
            QTRY_VERIFY(!first);
        }

        // Minimised (as the window manager's menu does for any window), asked for again, it
        // comes back on screen.
        second->showMinimized();
        QTRY_VERIFY(windowProperty(*second, u"WM_STATE"_s).contains(u"Iconic"_s));
        QPointer<QWidget> third = open();
        QTRY_VERIFY(third->isActiveWindow());
        QVERIFY(!third->isMinimized());
        QTRY_VERIFY(windowProperty(*third, u"WM_STATE"_s).contains(u"Normal"_s));
        QVERIFY(isViewable(*third));
    }

private:
    QTemporaryDir m_data;
};

QTEST_MAIN(ShellX11Test)
#include "ShellX11Test.moc"
