#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Shows an item selected in the desktop's file manager through
// org.freedesktop.FileManager1.ShowItems. When no file manager answers (none is running or
// activatable, or the call fails), unanswered() names the folder that holds the item, for the
// caller to open instead.
class FileManagerReveal : public QObject
{
    Q_OBJECT

public:
    explicit FileManagerReveal(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

    // Asks for the item without waiting for the answer.
    void reveal(const QString &path);

Q_SIGNALS:
    void unanswered(const QString &folder);

private:
    QDBusConnection m_bus;
};
