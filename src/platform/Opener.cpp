#include "platform/Opener.h"

#include "platform/files/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace {

const QString desktopEntryType = u"application/x-desktop"_s;

// Types whose default application on a desktop loads and runs the file as a program even
// without its executable bit (a compatibility layer, a Java runtime).
const QStringList programTypes {
    u"application/x-ms-dos-executable"_s,
    u"application/x-msdownload"_s,
    u"application/x-msi"_s,
    u"application/x-java-archive"_s,
};

bool hasDesktopSuffix(const QString &path)
{
    return path.endsWith(u".desktop"_s, Qt::CaseInsensitive);
}

// The type a desktop would give the file: by its name, by its content where the name says
// nothing.
QMimeType typeOf(const QString &path)
{
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchDefault);
}

bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

Opener::Action Opener::actionFor(const QString &path, const QStringList &applicationFolders)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        return Action::openFolder;
    }
    if (isDesktopEntry(path)) {
        return isInstalledEntry(path, applicationFolders) ? Action::launchEntry : Action::reveal;
    }
    if (isProgram(path)) {
        return Action::reveal;
    }
    return Action::openDocument;
}

Opener::Action Opener::actionFor(const QString &path)
{
    return actionFor(path, DesktopEntry::applicationFolders());
}

bool Opener::open(const QString &path)
{
    return perform(actionFor(path), path, {});
}

bool Opener::launchEntry(const QString &entryPath, const QStringList &files)
{
    const Action action = actionFor(entryPath);
    if (action != Action::launchEntry && !QFileInfo::exists(entryPath)) {
        // An entry that is gone starts nothing, and there is nothing to show.
        return false;
    }
    return perform(action, entryPath, files);
}

bool Opener::openFolder(const QString &path)
{
    return perform(actionFor(path), path, {});
}

bool Opener::perform(Action action, const QString &path, const QStringList &files)
{
    switch (action) {
    case Action::openFolder:
        return openDirectory(path);
    case Action::launchEntry:
        return startEntry(path, files);
    case Action::reveal:
        return reveal(path);
    case Action::openDocument:
        return openDocument(path);
    }
    return false;
}

bool Opener::isDesktopEntry(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
    if (hasDesktopSuffix(path) || hasDesktopSuffix(info.canonicalFilePath())) {
        return true;
    }
    return typeOf(path).inherits(desktopEntryType);
}

bool Opener::isInstalledEntry(const QString &path, const QStringList &applicationFolders)
{
    if (!QDir::isAbsolutePath(path) || !isDesktopEntry(path)) {
        return false;
    }
    QStringList folders;
    for (const QString &folder : applicationFolders) {
        // A folder that does not exist holds nothing; its name alone must not match.
        if (const QString real = QFileInfo(folder).canonicalFilePath(); !real.isEmpty()) {
            folders.append(real);
        }
    }
    const QFileInfo info(path);
    const QString file = info.canonicalFilePath();
    const QString listedIn = QFileInfo(info.absolutePath()).canonicalFilePath();
    for (const QString &folder : std::as_const(folders)) {
        if (isInside(file, folder) || (!listedIn.isEmpty() && isInside(listedIn, folder))) {
            return true;
        }
    }
    return false;
}

bool Opener::isProgram(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
    if (info.isExecutable() || isDesktopEntry(path)) {
        return true;
    }
    const QMimeType type = typeOf(path);
    for (const QString &program : programTypes) {
        if (type.inherits(program)) {
            return true;
        }
    }
    return false;
}
