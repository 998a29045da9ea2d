#include "app/HalvornApp.h"

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/FixtureConfig.h"
#include "app/LaunchMode.h"
#include "app/RestoreDock.h"
#include "app/SingleInstance.h"
#include "app/Trace.h"
#include "dock/DockPreferences.h"
#include "model/DataPaths.h"
#include "store/AppStore.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

namespace HalvornApp {

namespace {

const QString bundleIdentifier = QStringLiteral("com.brackenfold.Halvorn");

// A mode whose subsystem this build does not contain yet.
int notInThisBuild(const char *mode)
{
    std::fprintf(stderr, "%s is not available in this build of Halvorn.\n", mode);
    return 0;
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
    if (mode == LaunchMode::claudeHook) {
        return notInThisBuild("--claude-hook");
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvorn"));
    QApplication::setOrganizationDomain(QStringLiteral("brackenfold.com"));
    QApplication::setDesktopFileName(QStringLiteral("halvorn"));
    // An accessory application: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    switch (mode) {
    case LaunchMode::claudeHook:
        return notInThisBuild("--claude-hook");
    case LaunchMode::networkDiagnose:
        return notInThisBuild("--network-diagnose");
    case LaunchMode::diagnose:
        return notInThisBuild("--diagnose");
    case LaunchMode::snapshot:
        return notInThisBuild("--snapshot");
    case LaunchMode::commandBarLatency:
        return notInThisBuild("--command-bar-latency");
    case LaunchMode::writeFixtureConfig:
        return writeFixtureConfig(*commandLine.value(QStringLiteral("--write-fixture-config")));
    case LaunchMode::restoreDock: {
        DockPreferences preferences(DockPreferences::defaultFolder());
        QTextStream out(stdout);
        return restoreDockAndExit(commandLine.value(QStringLiteral("--restore-dock-directory")),
                                  DataPaths::standard().configurationFolder(), preferences, out);
    }
    case LaunchMode::run:
        break;
    }

    SingleInstance instance(SingleInstance::defaultFolder());
    if (!instance.resolve(bundleIdentifier, QCoreApplication::applicationFilePath(), false)) {
        return 0;
    }

    AppDelegate delegate(&instance);
    delegate.launch();
    return QApplication::exec();
}

} // namespace HalvornApp
