#include "platform/dbus/PlasmaShellScripting.h"

#include "platform/PlatformLog.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

// The shell runs a script at once, between frames it draws on the same thread; a longer wait
// would only hold up the dock.
constexpr int scriptTimeoutMs = 1000;
// After a script the shell left unanswered, it is not asked again for this long, so one hand-over
// against a shell that hangs waits out one script, not each of its scripts.
constexpr int scriptQuietMs = 10000;

} // namespace

const QString PlasmaShellScripting::service = QStringLiteral("org.kde.plasmashell");

PlasmaShellScripting::PlasmaShellScripting(const QDBusConnection &bus)
    : m_bus(bus)
{
}

std::optional<QString> PlasmaShellScripting::evaluate(const QString &script) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"),
                                                       QStringLiteral("evaluateScript"));
    call << script;
    if (!m_quietUntil.hasExpired()) {
        qCWarning(lcPlatform) << "plasmashell was not asked to run a script: it did not answer a moment ago";
        return std::nullopt;
    }
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, scriptTimeoutMs);
    const QDBusError::ErrorType error = QDBusError(reply).type();
    m_unanswered = error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
    if (m_unanswered) {
        m_quietUntil.setRemainingTime(scriptQuietMs);
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        qCWarning(lcPlatform) << "plasmashell did not run a script:" << reply.errorMessage();
        return std::nullopt;
    }
    return reply.arguments().constFirst().toString();
}

bool PlasmaShellScripting::running() const
{
    if (!m_bus.isConnected() || !m_bus.interface()) {
        return false;
    }
    const QDBusReply<bool> reply = m_bus.interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}
