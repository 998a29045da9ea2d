#include "platform/dbus/PlasmaShellScripting.h"

#include "platform/PlatformLog.h"

#include <QDBusMessage>

namespace {

// The shell runs a script at once; it may be busy drawing for a moment.
constexpr int scriptTimeoutMs = 5000;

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
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, scriptTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        qCWarning(lcPlatform) << "plasmashell did not run a script:" << reply.errorMessage();
        return std::nullopt;
    }
    return reply.arguments().constFirst().toString();
}
