/*
 * Wraps D-Bus method calls in coroutines and turns their results into plain Qt values. Readings
 * and writes of properties both go through call(), which suspends until the answer, an error or
 * the timeout arrives. Readings then pass through plain(), which strips the D-Bus wrapper types,
 * while writes hand back the raw answer. That answer can be given to failure() once its type shows
 * that the call did not succeed. There is no shared state, so calls may overlap freely.
 */
#include "platform/dbus/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <qcoro/qcorodbuspendingcall.h>

using namespace Qt::StringLiterals;

namespace DBusCalls {

namespace {

const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

} // namespace

// The parameters are taken by value so that the coroutine owns them while it is suspended;
// references could outlive the caller's strings.
QCoro::Task<QDBusMessage> call(QDBusConnection bus, QString service, QString path, QString interface,
                               QString method, QVariantList arguments, int timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusPendingCall pending = bus.asyncCall(message, timeout);
    co_return co_await pending;
}

QCoro::Task<QVariant> property(QDBusConnection bus, QString service, QString path, QString interface,
                               QString name)
{
    // Literals stay out of co_await expressions, which GCC 12 miscompiles.
    const QString method = u"Get"_s;
    const QVariantList arguments { interface, name };
    const QDBusMessage answer = co_await call(bus, service, path, propertiesInterface, method, arguments);
    // An error, a timeout and a reply without content all end the same way, as an invalid value,
    // so the caller cannot tell them apart.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        co_return QVariant();
    }
    co_return plain(answer.arguments().constFirst().value<QDBusVariant>().variant());
}

QCoro::Task<QVariantMap> properties(QDBusConnection bus, QString service, QString path, QString interface)
{
    const QString method = u"GetAll"_s;
    const QVariantList arguments { interface };
    const QDBusMessage answer = co_await call(bus, service, path, propertiesInterface, method, arguments);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        co_return QVariantMap();
    }
    QVariantMap result;
    const QVariantMap raw = qdbus_cast<QVariantMap>(answer.arguments().constFirst());
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        // Each value is unwrapped on its own, so an object path arrives as text and a list of
        // paths as a QStringList.
        result.insert(it.key(), plain(it.value()));
    }
    co_return result;
}

QCoro::Task<QDBusMessage> setProperty(QDBusConnection bus, QString service, QString path, QString interface,
                                      QString name, QVariant value, int timeout)
{
    const QString method = u"Set"_s;
    // Set expects its third argument as a D-Bus variant. Without the QDBusVariant wrapper the
    // value would travel under its own type and the signature would not match.
    const QVariantList arguments { interface, name, QVariant::fromValue(QDBusVariant(value)) };
    co_return co_await call(bus, service, path, propertiesInterface, method, arguments, timeout);
}

QVariant plain(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        // Recurses because a variant may hold another variant or a path.
        return plain(value.value<QDBusVariant>().variant());
    }
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return value;
    }
    // Arrays and maps that Qt has not decoded arrive as QDBusArgument, and the signature decides
    // how to read them. A signature not handled below leaves the value as it came.
    const QDBusArgument argument = value.value<QDBusArgument>();
    const QString signature = argument.currentSignature();
    if (signature == "ao"_L1) {
        QStringList paths;
        for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(argument)) {
            paths.append(path.path());
        }
        return paths;
    }
    if (signature == "ay"_L1) {
        return qdbus_cast<QByteArray>(argument);
    }
    if (signature == "a{sv}"_L1) {
        // Only the outer map is decoded here; an object path inside it stays a QDBusObjectPath.
        return qdbus_cast<QVariantMap>(argument);
    }
    return value;
}

// Expects an answer that is not a reply. With the action "Sleep" and the service "the system's
// login manager", AccessDenied gives "Sleep was refused: the system's login manager does not allow
// it for this user."
QString failure(const QDBusMessage &answer, const QString &action, const QString &service)
{
    switch (QDBusError(answer).type()) {
    case QDBusError::Disconnected:
        // Passing both texts to one arg() call fills the places in a single pass, so a "%2" inside
        // the action is not replaced.
        return u"%1 needs %2, but the message bus that reaches it is not running."_s.arg(action, service);
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return u"%1 needs %2, which is not running on this computer."_s.arg(action, service);
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return u"%1 needs %2, which did not answer."_s.arg(action, service);
    case QDBusError::AccessDenied:
        return u"%1 was refused: %2 does not allow it for this user."_s.arg(action, service);
    default:
        break;
    }
    // Refusals of the services themselves (polkit, logind's inhibitors) are named, not typed.
    if (answer.errorName().contains(QLatin1String("NotAuthorized"))
        || answer.errorName().contains(QLatin1String("InteractiveAuthorizationRequired"))
        || answer.errorName().contains(QLatin1String("PermissionDenied"))) {
        return u"%1 was refused: %2 does not allow it for this user."_s.arg(action, service);
    }
    return u"%1 did not work: %2 reported a problem."_s.arg(action, service);
}

} // namespace DBusCalls
