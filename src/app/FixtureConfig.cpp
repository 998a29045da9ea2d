/*
 * Fills a fresh configuration with a few fixed settings and saves it, turning an exception from
 * the save into a message and a status.
 */
#include "app/FixtureConfig.h"

#include "model/configuration/Persistence.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <exception>

int writeFixtureConfig(const QString &path)
{
    // Made absolute first, so that the save and the error message use the same full path.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    DockConfiguration configuration;
    configuration.onboardingComplete = true;
    configuration.liveApps = true;
    configuration.layout = DockLayout::fixed;
    configuration.position = QStringLiteral("bottom");
    configuration.alignment = QStringLiteral("left");
    try {
        Persistence::save(configuration, absolute);
    } catch (const std::exception &error) {
        const QByteArray line = "could not write " + absolute.toUtf8() + ": " + error.what() + "\n";
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        return 1;
    }
    return 0;
}
