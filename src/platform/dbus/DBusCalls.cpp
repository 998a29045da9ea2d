#include "platform/dbus/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <qcoro/qcorodbuspendingcall.h>

using namespace Qt::StringLiterals;

namespace DBusCalls {

namespace {

const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

} // namespace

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
        result.insert(it.key(), plain(it.value()));
    }
    co_return result;
}

QCoro::Task<QDBusMessage> setProperty(QDBusConnection bus, QString service, QString path, QString interface,
                                      QString name, QVariant value, int timeout)
{
    const QString method = u"Set"_s;
    const QVariantList arguments { interface, name, QVariant::fromValue(QDBusVariant(value)) };
    co_return co_await call(bus, service, path, propertiesInterface, method, arguments, timeout);
}

QVariant plain(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return plain(value.value<QDBusVariant>().variant());
    }
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return value;
    }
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
        return qdbus_cast<QVariantMap>(argument);
    }
    return value;
}

} // namespace DBusCalls
