/*
 * Lists, sets and resets the properties of one xfconf channel through blocking D-Bus calls.
 * properties(), set() and reset() each build a method call and hand it to ask(), which sends it
 * or, while the quiet time after an unanswered call still runs, makes up an error reply in its
 * place. The callers therefore treat a skipped call like a failed one: they log it and return
 * nothing or false. The deadline and the unanswered flag belong to the object, so two channels on
 * the same daemon each wait out a call of their own.
 */
#include "platform/dbus/XfconfChannel.h"

#include "platform/PlatformLog.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString xfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString xfconfInterface = QStringLiteral("org.xfce.Xfconf");
// The daemon answers from memory at once; a longer wait would only hold up the dock.
constexpr int xfconfTimeoutMs = 500;
// After a call the daemon left unanswered, it is not asked again for this long, so one hand-over
// against a daemon that hangs waits out one call, not each of its calls.
constexpr int xfconfQuietMs = 10000;

// A D-Bus value as plain Qt values: variants unwrapped, arrays and dictionaries demarshalled.
QVariant plain(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return plain(value.value<QDBusVariant>().variant());
    }
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return value;
    }
    // Reading moves the argument's position forward even though the object is const, so each
    // element has to be read exactly once and in order.
    const auto argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd()) {
            list.append(plain(argument.asVariant()));
        }
        argument.endArray();
        return list;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            // The key needs its own statement: it must be read before the value, and C++ does not
            // fix the order in which the arguments of insert() are evaluated.
            const QString key = argument.asVariant().toString();
            map.insert(key, plain(argument.asVariant()));
            argument.endMapEntry();
        }
        argument.endMap();
        return map;
    }
    default:
        return plain(argument.asVariant());
    }
}

} // namespace

const QString XfconfChannel::service = QStringLiteral("org.xfce.Xfconf");

XfconfChannel::XfconfChannel(QString channel, const QDBusConnection &bus)
    : m_channel(std::move(channel))
    , m_bus(bus)
{
}

QDBusMessage XfconfChannel::ask(const QDBusMessage &message) const
{
    // A default QDeadlineTimer has already expired, so the first call goes out. A made-up reply
    // leaves m_unanswered as it was, which is true for as long as the deadline runs.
    if (!m_quietUntil.hasExpired()) {
        return message.createErrorReply(QDBusError::NoReply,
                                        QStringLiteral("xfconfd did not answer a moment ago"));
    }
    QDBusMessage reply = m_bus.call(message, QDBus::Block, xfconfTimeoutMs);
    const QDBusError::ErrorType error = QDBusError(reply).type();
    // Other errors, such as one for a missing channel, clear the flag and start no quiet time.
    m_unanswered = error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
    if (m_unanswered) {
        // The quiet time counts from the end of the failed call: one sent at 0 ms and given up at
        // 500 ms makes calls fail at once until about 10500 ms.
        m_quietUntil.setRemainingTime(xfconfQuietMs);
    }
    return reply;
}

std::optional<QVariantMap> XfconfChannel::properties(const QString &base) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, xfconfPath, xfconfInterface,
                                                       QStringLiteral("GetAllProperties"));
    call << m_channel << base;
    const QDBusMessage reply = ask(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        // A channel nothing was ever written to is not an error.
        if (reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.ChannelNotFound")
            || reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound")) {
            return QVariantMap();
        }
        qCWarning(lcPlatform) << "xfconf" << m_channel << base
                              << "could not be listed:" << reply.errorMessage();
        return std::nullopt;
    }
    QVariantMap values;
    const QVariantMap answer = plain(reply.arguments().constFirst()).toMap();
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        // If the reply already came as a QVariantMap, plain() gave it back with its values still
        // wrapped, and this pass unwraps them. Values that are plain already pass through
        // unchanged.
        values.insert(it.key(), plain(it.value()));
    }
    return values;
}

bool XfconfChannel::set(const QString &property, const QVariant &value)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(service, xfconfPath, xfconfInterface, QStringLiteral("SetProperty"));
    // The QDBusVariant makes the argument a D-Bus variant; a bare value would be sent under its
    // own type and change the call's signature.
    call << m_channel << property << QVariant::fromValue(QDBusVariant(value));
    const QDBusMessage reply = ask(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcPlatform) << "xfconf" << m_channel << property
                              << "could not be set:" << reply.errorMessage();
        return false;
    }
    return true;
}

bool XfconfChannel::reset(const QString &property)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, xfconfPath, xfconfInterface,
                                                       QStringLiteral("ResetProperty"));
    // The last argument is the recursive flag: false leaves the properties below this one alone.
    call << m_channel << property << false;
    const QDBusMessage reply = ask(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcPlatform) << "xfconf" << m_channel << property
                              << "could not be reset:" << reply.errorMessage();
        return false;
    }
    return true;
}
