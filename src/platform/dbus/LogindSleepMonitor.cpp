#include "platform/dbus/LogindSleepMonitor.h"

#include "platform/PlatformLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
// logind hands out an inhibitor at once; one that takes longer is not waited for.
constexpr int inhibitTimeoutMs = 5000;

} // namespace

LogindSleepMonitor::LogindSleepMonitor(QDBusConnection bus, QObject *parent)
    : SleepMonitor(parent)
    , m_bus(std::move(bus))
{
    m_bus.connect(logindService, logindPath, manager, QStringLiteral("PrepareForSleep"), this,
                  SLOT(prepareForSleep(bool)));
    takeInhibitor();
}

void LogindSleepMonitor::takeInhibitor()
{
    // Asked without waiting: a logind that hangs must not hold up the start or the wake.
    QDBusMessage call
        = QDBusMessage::createMethodCall(logindService, logindPath, manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Halvorn")
         << QStringLiteral("Saving settings before sleep") << QStringLiteral("delay");
    const quint64 request = ++m_request;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, inhibitTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError()) {
            // The settings are still saved when sleep is announced, only without time held for it.
            qCInfo(lcPlatform) << "could not delay sleep for saving:" << reply.error().message();
            return;
        }
        // An answer that comes after sleep was announced, or to an earlier request, is let go:
        // holding it would keep the machine from sleeping.
        if (request == m_request && m_awake) {
            m_inhibitor = reply.value();
        }
    });
}

void LogindSleepMonitor::prepareForSleep(bool start)
{
    if (start) {
        m_awake = false;
        Q_EMIT willSleep();
        // Closing the descriptor lets the machine sleep.
        m_inhibitor = QDBusUnixFileDescriptor();
    } else {
        m_awake = true;
        takeInhibitor();
        Q_EMIT didWake();
    }
}
