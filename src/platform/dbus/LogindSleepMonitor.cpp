#include "platform/dbus/LogindSleepMonitor.h"

#include "platform/PlatformLog.h"

#include <QDBusInterface>
#include <QDBusReply>

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");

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
    QDBusInterface login(logindService, logindPath, manager, m_bus);
    const QDBusReply<QDBusUnixFileDescriptor> reply
        = login.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Halvorn"),
                     QStringLiteral("Saving settings before sleep"), QStringLiteral("delay"));
    if (reply.isValid()) {
        m_inhibitor = reply.value();
    } else {
        // The settings are still saved when sleep is announced, only without time held for it.
        qCInfo(lcPlatform) << "could not delay sleep for saving:" << reply.error().message();
    }
}

void LogindSleepMonitor::prepareForSleep(bool start)
{
    if (start) {
        Q_EMIT willSleep();
        // Closing the descriptor lets the machine sleep.
        m_inhibitor = QDBusUnixFileDescriptor();
    } else {
        takeInhibitor();
        Q_EMIT didWake();
    }
}
