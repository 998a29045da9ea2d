#include "platform/dbus/ScreenshotPortal.h"

#include "model/common/DomainError.h"
#include "model/common/FileFailure.h"
#include "platform/dbus/DBusCalls.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>
#include <cerrno>
#include <memory>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorosignal.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

constexpr uint responseSuccess = 0;

// The path the portal gives the request for `token`: known before the call, so the answer can
// be listened for before it can possibly be sent.
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QLatin1String("/request/") + sender + QLatin1Char('/') + token;
}

// Why the portal's file could not be moved to `destination`, as a clause: QFile tells only the
// system's words, so the destination's folder is looked at instead.
QString placingReason(const QFileInfo &destination)
{
    const QFileInfo folder(destination.absolutePath());
    if (!folder.exists()) {
        return FileFailure::reason(ENOENT);
    }
    if (!folder.isDir()) {
        return FileFailure::reason(ENOTDIR);
    }
    if (!folder.isWritable()) {
        return FileFailure::reason(EACCES);
    }
    // Any other number gives the general clause.
    return FileFailure::reason(0);
}

// Numbered names tried for a screenshot before giving up.
constexpr int lastNumberedName = 999;

} // namespace

// Receives the one Response signal of a portal request.
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    explicit PortalRequest(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    ~PortalRequest() override { unlisten(); }

    void listen(const QString &path)
    {
        unlisten();
        m_path = path;
        m_bus.connect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
                      SLOT(respond(uint, QVariantMap)));
    }

Q_SIGNALS:
    void answered(uint response, const QVariantMap &results);

private Q_SLOTS:
    void respond(uint response, const QVariantMap &results) { Q_EMIT answered(response, results); }

private:
    void unlisten()
    {
        if (!m_path.isEmpty()) {
            m_bus.disconnect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
                             SLOT(respond(uint, QVariantMap)));
        }
    }

    QDBusConnection m_bus;
    QString m_path;
};

ScreenshotPortal::ScreenshotPortal(const QDBusConnection &bus)
    : m_bus(bus)
{
}

QCoro::Task<> ScreenshotPortal::capture(QString path)
{
    // The portal object may be gone by the time the user has chosen.
    const QDBusConnection bus = m_bus;
    if (!bus.isConnected()) {
        throw DomainError(
            QStringLiteral("Screenshots are unavailable because the session bus cannot be reached."));
    }
    const QString token = QStringLiteral("halvorn%1").arg(QRandomGenerator::global()->generate());
    const auto request = std::make_unique<PortalRequest>(bus);
    request->listen(requestPath(bus, token));

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface,
                                                       QStringLiteral("Screenshot"));
    const QVariantMap options { { QStringLiteral("handle_token"), token },
                                { QStringLiteral("interactive"), true },
                                { QStringLiteral("modal"), true } };
    call << QString() << options;
    // The user may take their time: the call itself only registers the request.
    const QDBusMessage reply = co_await bus.asyncCall(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw DomainError(DBusCalls::failure(reply, QStringLiteral("A screenshot"),
                                             QStringLiteral("the desktop's screenshot portal")));
    }
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != requestPath(bus, token)) {
        // Portals older than the handle token name the request themselves.
        request->listen(handle);
    }

    const auto [response, results] = co_await qCoro(request.get(), &PortalRequest::answered);
    if (response != responseSuccess) {
        co_return;
    }
    const QString taken = QUrl(results.value(QStringLiteral("uri")).toString()).toLocalFile();
    if (taken.isEmpty()) {
        throw DomainError(QStringLiteral("The screenshot could not be saved: the portal gave no file."));
    }
    place(taken, path);
}

void ScreenshotPortal::place(const QString &taken, const QString &path)
{
    // The portal's file is moved, so no second copy stays behind; a name already taken (two
    // screenshots within one second) gets a number.
    const QFileInfo wanted(path);
    const QString stem = wanted.completeBaseName();
    const QString suffix = wanted.suffix().isEmpty() ? QString() : QLatin1Char('.') + wanted.suffix();
    QFile source(taken);
    for (int number = 1; number <= lastNumberedName; ++number) {
        const QString candidate = number == 1
            ? path
            : wanted.dir().filePath(stem + QLatin1Char(' ') + QString::number(number) + suffix);
        const QFileInfo existing(candidate);
        if (existing.exists() || existing.isSymLink()) {
            continue;
        }
        if (source.rename(candidate)) {
            return;
        }
        throw DomainError(QStringLiteral("The screenshot could not be saved as ") + existing.fileName()
                          + QStringLiteral(": ") + placingReason(existing) + u'.');
    }
    throw DomainError(QStringLiteral("The screenshot could not be saved: every name for it is taken."));
}

#include "ScreenshotPortal.moc"
