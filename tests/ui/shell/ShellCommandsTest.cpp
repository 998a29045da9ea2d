#include "ui/shell/ShellCommands.h"

#include "model/common/DataPaths.h"
#include "model/spaces/Space.h"
#include "platform/AppActivator.h"
#include "platform/FilePicker.h"
#include "services/handover/DockHandOver.h"
#include "services/handover/DockPreferences.h"
#include "services/updates/UpdateController.h"
#include "support/Files.h"
#include "support/MemoryDockServices.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/dock/DockController.h"
#include "ui/icons/CustomAppIconModel.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/CommandBarWindow.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/WidgetOpener.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QDir>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A file picker that answers nothing and writes down the name each save panel offered.
class RecordingFilePicker : public FilePicker
{
public:
    QStringList saves;

    void pick(const Request &request, std::function<void(const QStringList &)>) override
    {
        if (request.save) {
            saves.append(request.suggestedName);
        }
    }
};

// Brings every app forward and writes down which.
class RecordingActivator : public AppActivator
{
public:
    QList<qint32> activated;

    bool activate(qint32 pid) override
    {
        activated.append(pid);
        return true;
    }
};

// The layer of our own, under the name of the desktop dock it stands for in a test.
struct NamedPreferences : DockPreferences
{
    using DockPreferences::DockPreferences;
    QString name = QLatin1String(DockPreferences::backendName);
    QString backend() const override { return name; }
};

// The shell on a test store and docks in memory: the dispatcher, the windows it opens and what
// a tile click opens.
struct Shell
{
    TestStore test;
    RecordingOpener opener;
    RecordingActivator activator;
    MemoryDockServices desktop;
    QTemporaryDir preferencesFolder;
    NamedPreferences preferences { preferencesFolder.path() };
    RecordingFilePicker files;
    // A build whose update settings were changed: the controller explains why it will not check.
    UpdateController updates { UpdateController::Setup {
        BuildInfo { { BuildInfoKey::feedAddress, u"https://example.com/updates/appcast.xml"_s } } } };
    std::unique_ptr<DockController> dock;
    std::unique_ptr<ShellWindows> windows;
    std::unique_ptr<ShellCommands> commands;
    std::unique_ptr<WidgetOpener> widgets;

    // `prepare` sees the store's folders before the docks read them.
    explicit Shell(const std::function<void(AppStore &)> &prepare = {})
    {
        test.environment.opener = &opener;
        test.environment.activator = &activator;
        AppStore &store = test.create();
        if (prepare) {
            prepare(store);
        }
        desktop.displays.set({ MemoryDisplayList::display(u"A"_s, { 0, 0, 1280, 800 }) });
        dock = std::make_unique<DockController>(store, preferences, desktop.services(test.clock));
        windows = std::make_unique<ShellWindows>(store, files);
        commands = std::make_unique<ShellCommands>(store, *windows, *dock, updates, opener);
        widgets = std::make_unique<WidgetOpener>(store, *windows, test.clock);
    }

    AppStore &store() const { return *test.store; }

    // What the user sees of the shell: its open windows, the docks put away, the store's message
    // and the save panels asked for.
    QStringList effects() const
    {
        QStringList seen;
        const auto shown = [](const QWidget *window) { return window && window->isVisible(); };
        if (shown(windows->settingsWindow())) {
            const auto *view = windows->settingsWindow()->findChild<SettingsView *>();
            seen.append(u"settings at "_s + (view ? view->section() : u"?"_s));
        }
        const std::pair<QWidget *, QString> others[] = {
            { windows->onboardingWindow(), u"onboarding"_s },
            { windows->libraryWindow(), u"library"_s },
            { windows->folderIconWindow(), u"folder icons"_s },
            { windows->spaceWindow(), u"spaces"_s },
        };
        for (const auto &[window, name] : others) {
            if (shown(window)) {
                seen.append(name);
            }
        }
        if (commands->commandBar() && commands->commandBar()->isVisible()) {
            seen.append(u"command bar"_s);
        }
        if (dock->isManuallyHidden()) {
            seen.append(u"docks put away"_s);
        }
        if (const std::optional<QString> &message = store().error()) {
            seen.append(u"message: "_s + *message);
        }
        for (const QString &name : files.saves) {
            seen.append(u"save panel for "_s + name);
        }
        return seen;
    }
};

DockWidget widget(const QString &kind, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, QString(), std::move(options) };
}

// The folder the tile tests keep their files and application folder in.
QTemporaryDir &files()
{
    static QTemporaryDir folder;
    return folder;
}

// "@" stands for the test's folder.
QString located(QString text)
{
    return text.replace(u'@', files().path());
}

} // namespace

// What the menus ask of the shell, and what a click on a tile opens.
class ShellCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void eachCommandDoesItsWork_data();
    void eachCommandDoesItsWork();
    void theStatusPanelHoldsNoDocks();
    void theRestoreSaysWhatItDid_data();
    void theRestoreSaysWhatItDid();
    void aFailedRestoreSaysWhy();
    void aBuildThatNeverUpdatesDoesNothing();
    void aClickDoesWhatTheTileIsFor_data();
    void aClickDoesWhatTheTileIsFor();
    void thePanelClosesBeforeAnEditorOpens();
    void thePanelClosesWhenItsContentAsks();
    void aClosedPanelLeavesNoPicturesBehind();
    void theAppIconEditorNamesTheApp_data();
    void theAppIconEditorNamesTheApp();
    void aRestOnARunningAppShowsItsWindows_data();
    void aRestOnARunningAppShowsItsWindows();
};

void ShellCommandsTest::initTestCase()
{
    QVERIFY(files().isValid());
    // Only entries of the application folders are launched.
    qputenv("XDG_DATA_HOME", files().path().toUtf8());
    qputenv("XDG_DATA_DIRS", located(u"@/system"_s).toUtf8());
    QVERIFY(writeFile(located(u"@/applications/Viewer.desktop"_s),
                      "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\n"));
    QVERIFY(writeFile(located(u"@/Notes.txt"_s), "notes"));
    QVERIFY(QDir().mkpath(located(u"@/Projects"_s)));
}

void ShellCommandsTest::eachCommandDoesItsWork_data()
{
    QTest::addColumn<ShellCommand>("command");
    // What the user sees after the first run, and after a second one.
    QTest::addColumn<QStringList>("once");
    QTest::addColumn<QStringList>("twice");
    // Whether what opened keeps the docks in view and still: the widget library does, the
    // program's other windows do not.
    QTest::addColumn<bool>("holds");

    const QStringList settings { u"settings at General"_s };
    // The test's session runs no desktop dock.
    const QString restored = u"message: "_s + DockHandOver::noDesktopDockSentence();
    const QStringList updates { u"settings at General"_s,
                                u"message: This copy's update settings are not the ones it was built with, so it will not "
                                u"check for updates."_s };
    const QString save = u"save panel for Everyday."_s + Space::extension();

    QTest::newRow("onboarding") << ShellCommand::onboarding << QStringList { u"onboarding"_s }
                                << QStringList { u"onboarding"_s } << false;
    QTest::newRow("settings") << ShellCommand::settings << settings << settings << false;
    QTest::newRow("about") << ShellCommand::about << QStringList { u"settings at About"_s }
                           << QStringList { u"settings at About"_s } << false;
    QTest::newRow("show / hide the docks")
        << ShellCommand::toggleDock << QStringList { u"docks put away"_s } << QStringList() << false;
    QTest::newRow("restore the desktop dock")
        << ShellCommand::restoreDock << QStringList { restored } << QStringList { restored } << false;
    QTest::newRow("library") << ShellCommand::library << QStringList { u"library"_s }
                             << QStringList { u"library"_s } << true;
    QTest::newRow("folder icons") << ShellCommand::folderIcons << QStringList { u"folder icons"_s }
                                  << QStringList { u"folder icons"_s } << false;
    // Updates are off with a reason: the notice shows, in the settings.
    QTest::newRow("check for updates") << ShellCommand::updates << updates << updates << false;
    QTest::newRow("command bar") << ShellCommand::commandBar << QStringList { u"command bar"_s }
                                 << QStringList() << false;
    QTest::newRow("spaces") << ShellCommand::spaces << QStringList { u"spaces"_s }
                            << QStringList { u"spaces"_s } << false;
    QTest::newRow("save as a space") << ShellCommand::exportSpace << QStringList { save }
                                     << QStringList { save, save } << false;
    QTest::newRow("quit") << ShellCommand::quit << QStringList() << QStringList() << false;
}

void ShellCommandsTest::eachCommandDoesItsWork()
{
    QFETCH(ShellCommand, command);
    QFETCH(QStringList, once);
    QFETCH(QStringList, twice);
    QFETCH(bool, holds);

    Shell shell;
    QCOMPARE(shell.effects(), QStringList());
    QSignalSpy quits(shell.commands.get(), &ShellCommands::quitRequested);
    const int quitting = command == ShellCommand::quit ? 1 : 0;

    // Restoring the desktop dock is answered from its own thread.
    shell.commands->run(command);
    QTRY_COMPARE(shell.effects(), once);
    QCOMPARE(quits.count(), quitting);
    QCOMPARE(shell.windows->hasActivePanel(), holds);
    shell.commands->run(command);
    QTRY_COMPARE(shell.effects(), twice);
    QCOMPARE(quits.count(), 2 * quitting);
}

// The status item's panel leaves the docks free, as the program's other windows do.
void ShellCommandsTest::theStatusPanelHoldsNoDocks()
{
    Shell shell;
    shell.commands->toggleStatusPanel(QRect(600, 0, 24, 24));
    QVERIFY(shell.commands->statusPanel().window()->isVisible());
    QVERIFY(!shell.windows->hasActivePanel());
}

void ShellCommandsTest::theRestoreSaysWhatItDid_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("said");
    QTest::newRow("a desktop dock") << u"gnome"_s << u"The desktop dock settings have been restored."_s;
    QTest::newRow("none") << QString::fromLatin1(DockPreferences::backendName)
                          << DockHandOver::noDesktopDockSentence();
}

// After a hand-over, the restore puts the settings back and says so, or says there was no
// desktop dock to restore.
void ShellCommandsTest::theRestoreSaysWhatItDid()
{
    QFETCH(QString, backend);
    QFETCH(QString, said);
    Shell shell;
    shell.preferences.name = backend;
    AppStore &store = shell.store();
    DockConfiguration configuration = store.config();
    configuration.layout = DockLayout::replace;
    store.setConfig(configuration);
    shell.dock->setMayShow(true);
    shell.test.clock.advance(40ms);
    QTRY_VERIFY(shell.dock->handOver().current() == DockLayout::replace);
    QCOMPARE(shell.preferences.read(DockPreferenceAccess::autohideKey), QVariant(true));

    shell.commands->run(ShellCommand::restoreDock);
    QTRY_COMPARE(store.error(), std::optional<QString>(said));
    QCOMPARE(shell.preferences.read(DockPreferenceAccess::autohideKey), std::nullopt);
}

// A build made without update settings checks nothing, and the menus' item opens nothing and
// says nothing either.
void ShellCommandsTest::aBuildThatNeverUpdatesDoesNothing()
{
    Shell shell;
    ShellCommands commands(shell.store(), *shell.windows, *shell.dock, UpdateController::inert(), shell.opener);
    commands.run(ShellCommand::updates);
    QCOMPARE(shell.effects(), QStringList());
    QCOMPARE(shell.store().error(), std::nullopt);
}

void ShellCommandsTest::aFailedRestoreSaysWhy()
{
    // A recovery file that cannot be replayed: the settings are not back.
    Shell shell([](AppStore &store) {
        const QString folder = store.paths().configurationFolder();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + u'/' + QLatin1String(DataPaths::dockRecoveryFileName), "not a list"));
    });
    // Read on the hand-over's thread as the docks start.
    QTRY_VERIFY(shell.store().error());
    const std::optional<QString> problem = shell.store().error();
    shell.store().setError(std::nullopt);

    shell.commands->run(ShellCommand::restoreDock);
    QTRY_COMPARE(shell.store().error(), problem);
}

void ShellCommandsTest::aClickDoesWhatTheTileIsFor_data()
{
    QTest::addColumn<DockWidget>("tile");
    QTest::addColumn<bool>("foldersInFileManager");
    QTest::addColumn<bool>("running");
    // What the opener and the activator were asked, "@" for the test's folder.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("opensPanel");

    const QString viewer = u"@/applications/Viewer.desktop"_s;
    QTest::newRow("app that does not run") << widget(u"appLauncher"_s, { { u"path"_s, viewer } }) << false
                                           << false << QStringList { u"launchEntry "_s + viewer } << false;
    QTest::newRow("app that runs") << widget(u"appLauncher"_s, { { u"path"_s, viewer } }) << false << true
                                   << QStringList { u"activate 4242"_s } << false;
    QTest::newRow("app without a path")
        << widget(u"appLauncher"_s) << false << false << QStringList() << true;
    QTest::newRow("folder, opened in the file manager")
        << widget(u"folderLauncher"_s, { { u"path"_s, u"@/Projects"_s } }) << true << false
        << QStringList { u"openFolder @/Projects"_s } << false;
    QTest::newRow("folder, opened in its panel")
        << widget(u"folderLauncher"_s, { { u"path"_s, u"@/Projects"_s } }) << false << false << QStringList()
        << true;
    QTest::newRow("separator") << widget(u"dockSeparator"_s) << false << false << QStringList() << false;
    QTest::newRow("space") << widget(u"dockSpace"_s) << false << false << QStringList() << false;
    QTest::newRow("workflow") << widget(u"workflow"_s, { { u"steps"_s, u"@/Notes.txt\n@/Projects"_s } })
                              << false << false
                              << QStringList { u"openFile @/Notes.txt"_s, u"openFolder @/Projects"_s }
                              << false;
    QTest::newRow("workflow without steps")
        << widget(u"workflow"_s) << false << false << QStringList() << true;
    QTest::newRow("clock") << widget(u"todayClock"_s) << false << false << QStringList() << true;
}

// A tile that acts at once leaves an open panel as it is; any other replaces it by its own.
void ShellCommandsTest::aClickDoesWhatTheTileIsFor()
{
    QFETCH(DockWidget, tile);
    QFETCH(bool, foldersInFileManager);
    QFETCH(bool, running);
    QFETCH(QStringList, requests);
    QFETCH(bool, opensPanel);

    Shell shell;
    AppStore &store = shell.store();
    DockConfiguration configuration = store.config();
    configuration.foldersInFinder = foldersInFileManager;
    store.setConfig(configuration);
    for (auto it = tile.options.begin(); it != tile.options.end(); ++it) {
        it.value() = located(it.value());
    }
    if (running) {
        RunningApp app;
        app.pid = 4242;
        app.name = u"Viewer"_s;
        app.bundlePath = tile.options.value(u"path"_s);
        app.bundleIdentifier = u"Viewer"_s;
        store.apply({ app });
        QCOMPARE(store.runningApps().size(), 1);
    }

    const DockWidget clock = widget(u"todayClock"_s);
    shell.widgets->open(clock);
    const QPointer<WidgetPanelWindow> first = shell.widgets->panel();
    QVERIFY(first && first->isVisible());

    shell.widgets->open(tile);
    QStringList asked = shell.opener.requests;
    for (const qint32 pid : std::as_const(shell.activator.activated)) {
        asked.append(u"activate "_s + QString::number(pid));
    }
    QCOMPARE(asked, located(requests.join(u'|')).split(u'|', Qt::SkipEmptyParts));

    WidgetPanelWindow *panel = shell.widgets->panel();
    QVERIFY(panel);
    QCOMPARE(panel->panel().id(), opensPanel ? tile.id : clock.id);
    QVERIFY(panel->isVisible());
    QCOMPARE(shell.windows->hasActivePanel(), true);
    if (opensPanel) {
        QVERIFY(panel != first);
        QTRY_VERIFY(!first);
    }
}

void ShellCommandsTest::thePanelClosesBeforeAnEditorOpens()
{
    Shell shell;
    const DockWidget clock = widget(u"todayClock"_s);
    shell.widgets->open(clock);
    const QPointer<WidgetPanelWindow> panel = shell.widgets->panel();
    QVERIFY(panel && panel->isVisible());

    // The panel's own settings button asks for the editor of its widget.
    Q_EMIT panel->panel().editRequested(clock);
    QVERIFY(!shell.widgets->panel());
    QVERIFY(shell.windows->editorWindow() && shell.windows->editorWindow()->isVisible());
    QTRY_VERIFY(!panel);

    // The app icon editor closes it too.
    shell.widgets->open(clock);
    QVERIFY(shell.widgets->panel());
    shell.windows->editAppIcon(located(u"@/applications/Viewer.desktop"_s), u"Viewer"_s);
    QVERIFY(shell.windows->appIconWindow());
    QVERIFY(!shell.widgets->panel());
}

void ShellCommandsTest::thePanelClosesWhenItsContentAsks()
{
    Shell shell;
    shell.widgets->open(widget(u"todayClock"_s));
    QPointer<WidgetPanelWindow> panel = shell.widgets->panel();
    // From inside a section's click handler: the panel goes once that has returned.
    Q_EMIT panel->panel().closeRequested();
    QVERIFY(panel);
    QTRY_VERIFY(!panel);
    QVERIFY(!shell.widgets->panel());
    QVERIFY(!shell.windows->hasActivePanel());

    shell.widgets->open(widget(u"todayClock"_s));
    panel = shell.widgets->panel();
    Q_EMIT panel->panel().folderIconsRequested();
    QTRY_VERIFY(!panel);
    QCOMPARE(shell.effects(), QStringList { u"folder icons"_s });
}

// A closed panel gives back what it took: the pictures the style kept of its controls, keyed by
// their palettes, which no control of a later panel has, go once the panel has.
void ShellCommandsTest::aClosedPanelLeavesNoPicturesBehind()
{
    Shell shell;
    shell.widgets->open(widget(u"clipboard"_s));
    QPointer<WidgetPanelWindow> panel = shell.widgets->panel();
    panel->grab();
    const QString drawn = u"a picture the style kept of a control of the panel"_s;
    QVERIFY(QPixmapCache::insert(drawn, QPixmap(64, 64)));
    QPixmap found;
    QVERIFY(QPixmapCache::find(drawn, &found));
    shell.widgets->closePanel();
    QTRY_VERIFY(!panel);
    QTRY_VERIFY(!QPixmapCache::find(drawn, &found));
}

void ShellCommandsTest::theAppIconEditorNamesTheApp_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("named");

    // The dock names a launcher without a title by its kind, "App Launcher".
    QTest::newRow("entry with a name")
        << u"@/launchers/org.example.Paint.desktop"_s
        << "[Desktop Entry]\nType=Application\nName=Paint Studio\nExec=paint\n"_ba << u"Paint Studio"_s;
    QTest::newRow("entry without a name")
        << u"@/launchers/org.example.Draw.desktop"_s << "[Desktop Entry]\nType=Application\nExec=draw\n"_ba
        << u"org.example.Draw"_s;
    QTest::newRow("entry that is gone")
        << u"@/launchers/org.example.Gone.desktop"_s << QByteArray() << u"App Launcher"_s;
}

void ShellCommandsTest::theAppIconEditorNamesTheApp()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, entry);
    QFETCH(QString, named);
    if (!entry.isEmpty()) {
        QVERIFY(writeFile(located(path), entry));
    }
    Shell shell;
    shell.windows->editAppIcon(located(path), u"App Launcher"_s);
    QVERIFY(shell.windows->appIconWindow());
    const auto *model = shell.windows->appIconWindow()->findChild<CustomAppIconModel *>();
    QVERIFY(model);
    QCOMPARE(model->appName(), named);
}

void ShellCommandsTest::aRestOnARunningAppShowsItsWindows_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("previews");
    // Another window of the program is open.
    QTest::addColumn<bool>("windowOpen");
    // The pointer leaves the icon 100 ms after entering it.
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<bool>("shows");

    QTest::newRow("running app") << true << true << false << false << true;
    QTest::newRow("app that does not run") << false << true << false << false << false;
    QTest::newRow("previews off") << true << false << false << false << false;
    QTest::newRow("a window is open") << true << true << true << false << false;
    QTest::newRow("pointer left early") << true << true << false << true << false;
}

void ShellCommandsTest::aRestOnARunningAppShowsItsWindows()
{
    QFETCH(bool, running);
    QFETCH(bool, previews);
    QFETCH(bool, windowOpen);
    QFETCH(bool, leaves);
    QFETCH(bool, shows);

    Shell shell;
    AppStore &store = shell.store();
    const QString path = located(u"@/applications/Viewer.desktop"_s);
    DockConfiguration configuration = store.config();
    DesktopOptions options = configuration.desktopOptions();
    options.windowPreviews = previews;
    configuration.setDesktopOptions(options);
    store.setConfig(configuration);
    if (running) {
        RunningApp app;
        app.pid = 4242;
        app.bundlePath = path;
        app.bundleIdentifier = u"Viewer"_s;
        store.apply({ app });
    }
    if (windowOpen) {
        shell.commands->run(ShellCommand::library);
        QVERIFY(shell.windows->hasActivePanel());
    }

    shell.widgets->scheduleAppPreview(path, true);
    if (leaves) {
        shell.test.clock.advance(100ms);
        shell.widgets->scheduleAppPreview(path, false);
    }
    shell.test.clock.advance(399ms);
    QVERIFY(!shell.widgets->panel());
    shell.test.clock.advance(1ms);
    QCOMPARE(shell.widgets->panel() != nullptr, shows);
    if (shows) {
        const DockWidget shown = shell.widgets->panel()->panel().widget();
        QCOMPARE(shown.kind, u"topApps"_s);
        QCOMPARE(shown.options, (QMap<QString, QString> { { u"bundleID"_s, u"Viewer"_s } }));
        QVERIFY(shell.widgets->panel()->isVisible());
    }
}

QTEST_MAIN(ShellCommandsTest)
#include "ShellCommandsTest.moc"
