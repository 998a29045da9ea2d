#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>
#include <QVariantMap>
#include <optional>

// One channel of Xfce's settings daemon (xfconfd) over D-Bus. Values keep their D-Bus type: a
// uint property is a QVariant of uint, and is written back as one. Every call blocks for at most
// half a second, and none at all for a while after the daemon left one unanswered; failures are
// logged and reported as nothing or false.
class XfconfChannel
{
public:
    XfconfChannel(QString channel, const QDBusConnection &bus = QDBusConnection::sessionBus());

    QString channel() const { return m_channel; }

    // Every property below `base` ("/panels"), by full path; nothing when the daemon cannot be
    // reached. Array values come as QVariantList.
    std::optional<QVariantMap> properties(const QString &base) const;
    bool set(const QString &property, const QVariant &value);
    // Removes the user's value of one property (the system's default, if any, applies again).
    bool reset(const QString &property);
    // The daemon left the last call unanswered (it hangs, or is stopped), and has answered none
    // since.
    bool unanswered() const { return m_unanswered; }

    static const QString service;

private:
    QDBusMessage ask(const QDBusMessage &message) const;

    QString m_channel;
    QDBusConnection m_bus;
    // Until when calls fail at once: the daemon left one unanswered.
    mutable QDeadlineTimer m_quietUntil;
    mutable bool m_unanswered = false;
};
