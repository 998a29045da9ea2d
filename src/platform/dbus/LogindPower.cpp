#include "platform/dbus/LogindPower.h"

#include "model/common/DomainError.h"
#include "platform/dbus/DBusCalls.h"

#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

// The session manager may ask the authority first; the bus's own default bounds the wait.
constexpr int suspendTimeout = -1;

} // namespace

LogindPower::LogindPower(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<QString> LogindPower::suspend()
{
    // Nothing of this object is touched once the answer is awaited. Literals stay out of
    // co_await expressions, which GCC 12 miscompiles.
    const QDBusConnection bus = m_bus;
    const QString service = u"org.freedesktop.login1"_s;
    const QString path = u"/org/freedesktop/login1"_s;
    const QString interface = u"org.freedesktop.login1.Manager"_s;
    const QString method = u"Suspend"_s;
    // Not interactive: no authorisation prompt while the machine is going to sleep.
    const QVariantList arguments { false };
    const QDBusMessage answer
        = co_await DBusCalls::call(bus, service, path, interface, method, arguments, suspendTimeout);
    if (answer.type() == QDBusMessage::ReplyMessage) {
        co_return QString();
    }
    co_return DBusCalls::failure(answer, u"Sleep"_s, u"the system's login manager"_s);
}
