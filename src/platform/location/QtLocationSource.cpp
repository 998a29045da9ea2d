#include "platform/location/QtLocationSource.h"

#include "platform/location/PositionWorker.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QThread>
#include <qcoro/qcorodbuspendingcall.h>

namespace {

const QString geoclueSource = QStringLiteral("geoclue2");
// A hung service is given up on after this long.
constexpr int availabilityTimeoutMs = 10'000;
// How long quitting waits for the worker's thread to end; a thread blocked in a call to a hung
// service is left to the end of the process instead.
constexpr int threadEndTimeoutMs = 1000;

} // namespace

QtLocationSource::QtLocationSource(const QString &name, const QVariantMap &parameters, QObject *parent)
    : LocationSource(parent)
    , m_name(name)
    , m_thread(new QThread)
    , m_worker(new PositionWorker(name, parameters))
{
    qRegisterMetaType<QList<LocationFix>>();
    qRegisterMetaType<LocationSource::Failure>();
    m_thread->setObjectName(QStringLiteral("Halvorn.location"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &PositionWorker::updated, this, &LocationSource::positionsUpdated);
    connect(m_worker, &PositionWorker::failed, this, &LocationSource::failed);
    m_thread->start();
}

QtLocationSource::~QtLocationSource()
{
    m_worker->disconnect(this);
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(threadEndTimeoutMs))) {
        delete m_thread;
        return;
    }
    qCWarning(lcLocation) << "The position source did not stop in time";
    // The thread deletes itself once its blocked call returns.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

QCoro::Task<LocationSource::Availability> QtLocationSource::availability()
{
    if (m_name != geoclueSource) {
        co_return Availability::enabled;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.GeoClue2"), QStringLiteral("/org/freedesktop/GeoClue2/Manager"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments(
        { QStringLiteral("org.freedesktop.GeoClue2.Manager"), QStringLiteral("AvailableAccuracyLevel") });
    const QDBusPendingCall pending = QDBusConnection::systemBus().asyncCall(message, availabilityTimeoutMs);
    const QDBusMessage answer = co_await pending;
    // Nothing of this object is touched after the wait: it may be gone by now.
    if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
        const QVariant level = answer.arguments().constFirst().value<QDBusVariant>().variant();
        co_return level.toUInt() > 0 ? Availability::enabled : Availability::disabled;
    }
    const QDBusError::ErrorType error = QDBusError(answer).type();
    if (error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut) {
        co_return Availability::unresponsive;
    }
    qCInfo(lcLocation).noquote() << "GeoClue2 is not reachable:" << answer.errorName();
    co_return Availability::disabled;
}

void QtLocationSource::requestUpdate()
{
    QMetaObject::invokeMethod(m_worker, &PositionWorker::request, Qt::QueuedConnection);
}

void QtLocationSource::stopUpdates()
{
    QMetaObject::invokeMethod(m_worker, &PositionWorker::stop, Qt::QueuedConnection);
}
