#include "platform/Opener.h"

#include "platform/DesktopEntryLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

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

bool DesktopOpener::openFile(const QString &path)
{
    // The default application of an executable may well be to run it.
    if (isProgram(path)) {
        return reveal(path);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopOpener::openFolder(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopOpener::reveal(const QString &path)
{
    const QString folder = QFileInfo(QDir::cleanPath(path)).absolutePath();
    return openFolder(folder);
}

bool DesktopOpener::launchEntry(const QString &entryPath, const QStringList &files)
{
    return DesktopEntryLauncher::launch(entryPath, files);
}
