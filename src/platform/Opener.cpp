#include "platform/Opener.h"

#include <QFileInfo>

bool Opener::open(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        return openFolder(path);
    }
    if (isDesktopEntry(path)) {
        return launchEntry(path, {});
    }
    if (isProgram(path)) {
        return reveal(path);
    }
    return openFile(path);
}

bool Opener::isDesktopEntry(const QString &path)
{
    return path.endsWith(QLatin1String(".desktop")) && QFileInfo(path).isFile();
}

bool Opener::isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && (info.isExecutable() || isDesktopEntry(path));
}
