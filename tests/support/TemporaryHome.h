// A program's environment with its home and XDG folders in a temporary folder.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>

// This process's environment with HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and an
// owner-only XDG_RUNTIME_DIR inside `home` ("data", "config", "cache", "run"). The session bus's
// activation environment gets the same folders, so the desktop services it starts for the program
// live in the temporary home too. Empty when the folders cannot be made or the bus refuses.
inline QProcessEnvironment temporaryHomeEnvironment(const QString &home)
{
    const QDir folder(home);
    if (!folder.mkpath(QStringLiteral("run"))
        || !QFile::setPermissions(folder.filePath(QStringLiteral("run")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return {};
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QMap<QString, QString> variables {
        { QStringLiteral("HOME"), home },
        { QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")) },
        { QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")) },
        { QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")) },
        { QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("run")) },
    };
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        env.insert(it.key(), it.value());
    }
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    update << QVariant::fromValue(variables);
    if (QDBusConnection::sessionBus().call(update).type() != QDBusMessage::ReplyMessage) {
        return {};
    }
    return env;
}
