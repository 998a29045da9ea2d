#include "app/HalvornApp.h"

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/FixtureConfig.h"
#include "app/RestoreDock.h"
#include "app/SingleInstance.h"
#include "dock/DockPreferences.h"
#include "store/AppStore.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace HalvornApp {

namespace {

const QString bundleIdentifier = QStringLiteral("com.brackenfold.Halvorn");

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const CommandLine commandLine(arguments);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvorn"));
    QApplication::setOrganizationDomain(QStringLiteral("brackenfold.com"));
    QApplication::setDesktopFileName(QStringLiteral("halvorn"));
    // An accessory application: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    if (const auto path = commandLine.value(QStringLiteral("--write-fixture-config"))) {
        return writeFixtureConfig(*path);
    }
    if (commandLine.has(QStringLiteral("--restore-dock"))) {
        DockPreferences preferences(DockPreferences::defaultFolder());
        QTextStream out(stdout);
        return restoreDockAndExit(commandLine.value(QStringLiteral("--restore-dock-directory")),
                                  AppStore::defaultStorageDirectory(), preferences, out);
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
