#include "platform/dbus/LogindPower.h"

#include "model/DomainError.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

using namespace Qt::StringLiterals;

LogindPower::LogindPower(QDBusConnection bus, QObject *parent)
    : SystemPower(parent)
    , m_bus(std::move(bus))
{
}

void LogindPower::suspend()
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                                       u"org.freedesktop.login1.Manager"_s, u"Suspend"_s);
    // Not interactive: no authorisation prompt while the machine is going to sleep.
    call << false;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError()) {
            const QString said = reply.error().message();
            Q_EMIT suspendFailed(endSentence(said.isEmpty() ? u"This computer could not be put to sleep"_s : said));
        }
    });
}
