/*
 * Passes requests to open, reveal or start something on to the desktop. Documents and folders go
 * through QDesktopServices, entries through DesktopEntryLauncher.
 */
#include "platform/files/DesktopOpener.h"

#include "platform/dbus/FileManagerReveal.h"
#include "platform/files/DesktopEntryLauncher.h"

#include <QDesktopServices>
#include <QUrl>

DesktopOpener::DesktopOpener(const QDBusConnection &bus)
    : m_fileManager(std::make_unique<FileManagerReveal>(bus))
{
    // The reveal is answered later, by signal. The lambda may use `this` because the sender, which
    // is also its context, is owned by this object.
    QObject::connect(m_fileManager.get(), &FileManagerReveal::unanswered, m_fileManager.get(),
                     [this](const QString &folder) {
                         if (!openFolder(folder)) {
                             tellUnshown(folder);
                         }
                     });
}

DesktopOpener::~DesktopOpener() = default;

bool DesktopOpener::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopOpener::openDirectory(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopOpener::reveal(const QString &path)
{
    m_fileManager->reveal(path);
    // Means only that the request was made; a failure arrives through the connection above.
    return true;
}

bool DesktopOpener::startEntry(const QString &entryPath, const QStringList &files)
{
    return DesktopEntryLauncher::launch(entryPath, files);
}
