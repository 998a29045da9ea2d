#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>

// Chosen keys of the XDG desktop portal's settings (org.freedesktop.portal.Settings): each is
// read once at the start and followed through the portal's SettingChanged signal. A key the
// portal does not have, and every key when no portal answers, reports nothing.
class PortalSettings : public QObject
{
    Q_OBJECT

public:
    struct Key
    {
        QString group;
        QString key;

        bool operator==(const Key &) const = default;
    };

    PortalSettings(const QDBusConnection &bus, const QList<Key> &keys, QObject *parent = nullptr);

    // A value as the portal sends it, with every variant around it peeled: Read() wraps the
    // value in one variant more than the signal does.
    static QVariant unwrapped(QVariant value);

Q_SIGNALS:
    // A watched key's value, first as read, then at each change.
    void valueChanged(const QString &group, const QString &key, const QVariant &value);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void read(const Key &key);

    QDBusConnection m_bus;
    QList<Key> m_keys;
    // Keys whose change arrived before the answer to their first read: that answer is older.
    QList<Key> m_changed;
    bool m_toldNoPortal = false;
};
