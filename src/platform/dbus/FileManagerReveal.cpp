/*
 * Asks the desktop's file manager to show an item, and falls back to announcing the item's folder.
 * reveal() first checks whether the service is running or can be started by the bus, then sends
 * the request and returns. So unanswered() can be emitted before reveal() returns or later, when
 * the call fails.
 */
#include "platform/dbus/FileManagerReveal.h"

#include "platform/PlatformLog.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

} // namespace

FileManagerReveal::FileManagerReveal(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

void FileManagerReveal::reveal(const QString &path)
{
    // Cleaning also drops a trailing slash. "/data/docs/" becomes "/data/docs" and its folder
    // "/data"; with the slash kept, the folder would be the item itself.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString folder = QFileInfo(absolute).absolutePath();
    QDBusConnectionInterface *names = m_bus.isConnected() ? m_bus.interface() : nullptr;
    // A file manager that is not running still counts when the bus can activate it, as the call
    // then starts it.
    const bool present = names
        && (names->isServiceRegistered(fileManagerService).value()
            || names->activatableServiceNames().value().contains(fileManagerService));
    if (!present) {
        Q_EMIT unanswered(folder);
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                         fileManagerService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of encoded URIs, so a space in the path is sent as %20. The second
    // argument is the startup id, left empty.
    call << QStringList { QString::fromUtf8(QUrl::fromLocalFile(absolute).toEncoded()) } << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The folder is captured by value because this runs after reveal() has returned. The watcher
    // is a child of this object, so nothing is emitted once the object is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, folder] {
        watcher->deleteLater();
        if (watcher->isError()) {
            qCWarning(lcPlatform) << "The file manager did not show an item:" << watcher->error().message();
            Q_EMIT unanswered(folder);
        }
    });
}
