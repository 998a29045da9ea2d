#include "app/HalvornApp.h"

#include "app/CommandLine.h"
#include "app/FixtureConfig.h"

#include <QCoreApplication>
#include <cstdio>

namespace HalvornApp {

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const CommandLine commandLine(arguments);

    if (const auto path = commandLine.value(QStringLiteral("--write-fixture-config"))) {
        return writeFixtureConfig(*path);
    }

    QCoreApplication application(argc, argv);
    std::fputs("Halvorn: the dock itself is not part of this build yet; only --write-fixture-config runs.\n",
               stderr);
    return 0;
}

} // namespace HalvornApp
