#include "app/HalvornApp.h"

#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/Benchmark.h"
#include "app/ClaudeHookMode.h"
#include "app/CommandLine.h"
#include "app/FixtureConfig.h"
#include "app/LaunchMode.h"
#include "app/RestoreDock.h"
#include "app/SingleInstance.h"
#include "app/SnapshotMode.h"
#include "app/X11Display.h"
#include "model/common/BlockingPool.h"
#include "model/common/BuildInfo.h"
#include "model/common/DataPaths.h"
#include "platform/files/DesktopFileGuard.h"
#include "services/commandbar/CommandBarLatency.h"
#include "services/diagnostics/NetworkCheck.h"
#include "services/diagnostics/Trace.h"
#include "services/handover/DesktopDock.h"
#include "store/AppStore.h"
#include "store/InstalledApps.h"
#include "ui/diagnostics/EvidenceRun.h"
#include "ui/diagnostics/LibraryMessages.h"
#include "ui/theme/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace HalvornApp {

namespace {

const QString bundleIdentifier = QStringLiteral("com.brackenfold.Halvorn");

// How long quitting waits for work under way on the blocking threads (a folder walk, a keyring
// call): long enough for any that is merely slow, short enough that one hung is not noticed.
constexpr std::chrono::milliseconds workEndWait { 2000 };

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationVersion(
        BuildInfoReader::thisBuild().value(BuildInfoKey::shortVersion).toString());
    QCoreApplication::setOrganizationDomain(QStringLiteral("brackenfold.com"));
}

// Measures the command bar over the installed applications, without the store or a window.
int commandBarLatency(const QStringList &arguments)
{
    QList<CommandSources::App> apps;
    for (const InstalledApp &app : InstalledApps::enumerate(InstalledApps::defaultFolders())) {
        apps.append({ app.path, app.name });
    }
    QTextStream out(stdout);
    return CommandBarLatency::run(apps, CommandBarLatency::iterations(arguments), out);
}

// The unattended modes, run once the application object they need exists; each returns the
// process's exit status.
int runMode(LaunchMode mode, const CommandLine &commandLine)
{
    switch (mode) {
    case LaunchMode::networkDiagnose:
        Diagnostics::network();
        // A request given up at the deadline may still be resolving a name in Qt's lookup
        // threads, which the normal teardown would wait for: the report is out, so end here.
        std::fflush(stdout);
        std::_Exit(0);
    case LaunchMode::diagnose: {
        QTextStream out(stdout);
        return Diagnostics::run(QCoreApplication::arguments(), out);
    }
    case LaunchMode::snapshot:
        return SnapshotMode::run(QCoreApplication::arguments());
    case LaunchMode::commandBarLatency:
        return commandBarLatency(QCoreApplication::arguments());
    case LaunchMode::writeFixtureConfig:
        return writeFixtureConfig(*commandLine.value(QStringLiteral("--write-fixture-config")));
    case LaunchMode::restoreDock: {
        // The desktop dock a recovery file names is reached whichever desktop runs now.
        DesktopDockPreferences preferences(DesktopDock::session());
        QTextStream out(stdout);
        return restoreDockAndExit(commandLine.value(QStringLiteral("--restore-dock-directory")),
                                  DataPaths::standard().configurationFolder(), preferences, out);
    }
    // The hook is handled before any application object exists.
    case LaunchMode::claudeHook:
    case LaunchMode::run:
        break;
    }
    return 0;
}

// The dock places its windows itself, which takes X11: under Wayland it runs through XWayland.
// A platform chosen on purpose for tests (offscreen, minimal) is kept. The choice is told to Qt
// on the command line, never through the environment, which the apps the dock starts inherit
// as the session gave it.
bool chooseX11()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    return chosen.isEmpty() || chosen.startsWith("wayland") || chosen.startsWith("xcb");
}

// The command line the application object is made with: the program's own, and for the dock
// the X11 platform where the environment names none or Wayland. Qt takes the option out again.
struct PlatformArguments
{
    std::vector<char *> values;
    int count = 0;

    PlatformArguments(int argc, char *argv[], bool x11)
        : values(argv, argv + argc)
    {
        static char option[] = "-platform";
        static char xcb[] = "xcb";
        if (x11 && !qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
            values.push_back(option);
            values.push_back(xcb);
        }
        count = int(values.size());
        values.push_back(nullptr);
    }
};

// The first Space file named on the command line (the file manager opens them so), as an
// absolute path; the others are ignored. Only that one is handed to a copy already running,
// which shows each file it is handed in turn.
QStringList spaceFiles(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        const QString path
            = argument.startsWith(QLatin1String("file://")) ? QUrl(argument).toLocalFile() : argument;
        if (!argument.startsWith(QLatin1Char('-')) && path.endsWith(QLatin1String(".halvornspace"))) {
            return { QFileInfo(path).absoluteFilePath() };
        }
    }
    return {};
}

// The normal run as an accessory application: no window of its own until the docks appear.
int runApplication(int argc, char *argv[], const QStringList &arguments, DesktopFileGuard &desktopFiles)
{
    const bool x11 = chooseX11();
    if (x11) {
        if (const std::optional<QString> problem = X11Display::unreachable()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(*problem));
            return 1;
        }
    }
    // A benchmark runs on its own scenario, beside the user's copy and never on their files.
    const std::optional<BenchmarkOptions> benchmark = BenchmarkOptions::parse(arguments, QDir::currentPath());
    if (benchmark && !Benchmark::prepare(*benchmark)) {
        return 1;
    }
    // The lock decides before the application object exists: making it may wait on the session
    // bus (the platform theme), and a later launch must never run beside this one meanwhile.
    const QStringList files = spaceFiles(arguments);
    SingleInstance instance(SingleInstance::runtimeFolder(), SingleInstance::spareFolderParent(),
                            SingleInstance::stateFolder());
    if (!instance.resolve(bundleIdentifier, SingleInstance::executablePath(), benchmark.has_value(), files)) {
        return 0;
    }

    PlatformArguments platform(argc, argv, x11);
    QApplication application(platform.count, platform.values.data());
    desktopFiles.applicationMade();
    nameApplication();
    QApplication::setDesktopFileName(QStringLiteral("halvorn"));
    Appearance::prepareApplication();
    // Closing a window never ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    int status = 0;
    {
        AppDelegate delegate(&instance, Benchmark::storageURL().value_or(QString()));
        delegate.launch();
        if (!files.isEmpty()) {
            delegate.openFiles(files);
        }
        status = QApplication::exec();
    }
    // Everything is saved and stopped. Work still running on the program's own threads ends
    // before the application object and the process's statics go; work hung on a mount or a
    // peer past that wait would race the teardown, so the process then ends without one.
    if (!BlockingPool::finish(workEndWait)) {
        qCWarning(lcApp) << "Work on a blocking thread did not end in time; ending without teardown";
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const CommandLine commandLine(arguments);
    Trace::setEnabled(commandLine.has(QStringLiteral("--trace")));
    const LaunchMode mode = selectLaunchMode(commandLine);
    // The activity hook runs before any application object exists.
    if (mode == LaunchMode::claudeHook) {
        return ClaudeHookMode::run(argc, argv);
    }
    // Before Qt or a library it loads reads one of the desktop's files, and before any thread.
    DesktopFileGuard desktopFiles;

    switch (windowSystemOf(mode)) {
    case WindowSystem::none: {
        QCoreApplication application(argc, argv);
        desktopFiles.applicationMade();
        nameApplication();
        return runMode(mode, commandLine);
    }
    case WindowSystem::offscreen: {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The evidence run's report is printed alone: what the libraries remark on drawing without
        // a screen, from the platform's start on, is no news to its reader.
        std::optional<LibraryMessages> quiet;
        if (mode == LaunchMode::diagnose) {
            quiet.emplace();
        }
        QApplication application(argc, argv);
        desktopFiles.applicationMade();
        nameApplication();
        Appearance::prepareApplication();
        return runMode(mode, commandLine);
    }
    case WindowSystem::x11:
        break;
    }
    return runApplication(argc, argv, arguments, desktopFiles);
}

} // namespace HalvornApp
