/*
 * Posts notifications to the desktop's notification server over the session bus. Both post() and
 * deliver() send the message built by notification(), which clips the title and body and escapes
 * the body. They differ in what happens next: post() drops the answer, while deliver() waits for
 * it and reports success as a bool. requestPermission() shows nothing; it asks the server to
 * identify itself and turns a missing bus or server into a DomainError with text for the user.
 */
#include "platform/dbus/DBusNotifier.h"

#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorodbuspendingcall.h>

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");

constexpr int serverAnswerTimeout = 5000;

// Servers may read the body as markup; the texts posted here are plain, and name outside things
// (files, widgets) as display text.
QString plainBody(const QString &body)
{
    // Clipping comes before escaping, so that a cut cannot fall inside an entity and leave half of
    // it in the body.
    const QString text = DisplayText::clipped(body);
    QString escaped;
    // The size is only a lower bound, as escaping makes the text longer: "a < b" grows from 5
    // characters to 8.
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&')) {
            escaped += QLatin1String("&amp;");
        } else if (c == QLatin1Char('<')) {
            escaped += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            escaped += QLatin1String("&gt;");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

DBusNotifier::DBusNotifier(const QDBusConnection &bus, QObject *parent)
    : Notifier(parent)
    , m_bus(bus)
{
}

namespace {

QDBusMessage notification(const QString &title, const QString &body)
{
    QDBusMessage message = QDBusMessage::createMethodCall(notificationsService, notificationsPath,
                                                          notificationsInterface, QStringLiteral("Notify"));
    const QVariantMap hints { { QStringLiteral("sound-name"), QStringLiteral("message-new-instant") } };
    // The order and types are those of Notify's signature. The 0u must stay unsigned to match it
    // and asks for a new notification instead of replacing one; -1 leaves the display time to the
    // server. Only the body is escaped, because the title is not read as markup.
    message << QStringLiteral("Halvorn") << 0u << QString() << DisplayText::clipped(title) << plainBody(body)
            << QStringList() << hints << -1;
    return message;
}

} // namespace

void DBusNotifier::post(const QString &title, const QString &body)
{
    // A notification that cannot be shown is not worth reporting.
    m_bus.asyncCall(notification(title, body));
}

// The title and body are read before the coroutine first suspends, and no member is touched
// afterwards. A missing bus, an error and no answer within 5 seconds all give false.
QCoro::Task<bool> DBusNotifier::deliver(const QString &title, const QString &body)
{
    if (!m_bus.isConnected()) {
        co_return false;
    }
    const QDBusPendingCall call = m_bus.asyncCall(notification(title, body), serverAnswerTimeout);
    const QDBusMessage answer = co_await call;
    co_return answer.type() == QDBusMessage::ReplyMessage;
}

// The result is never false, since each failure throws. A caller therefore has to catch
// DomainError to learn that notifications cannot be shown.
QCoro::Task<bool> DBusNotifier::requestPermission()
{
    if (!m_bus.isConnected()) {
        throw DomainError(
            QStringLiteral("Notifications are unavailable because the session bus cannot be reached."));
    }
    // Asking for the server's information tests that it answers without putting anything on the
    // screen.
    const QDBusMessage question
        = QDBusMessage::createMethodCall(notificationsService, notificationsPath, notificationsInterface,
                                         QStringLiteral("GetServerInformation"));
    const QDBusPendingCall call = m_bus.asyncCall(question, serverAnswerTimeout);
    const QDBusMessage answer = co_await call;
    if (answer.type() != QDBusMessage::ReplyMessage) {
        // Said, so the user learns why the alerts stay off.
        throw DomainError(QStringLiteral("No notification service answers on this desktop. Start the "
                                         "desktop's notification service, then try again."));
    }
    co_return true;
}
