#include "platform/files/DesktopOpener.h"

#include "platform/files/DesktopEntryLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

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
