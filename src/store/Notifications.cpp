/*
 * Forwards posts to the notifier and turns its awaited permission answer into a signal.
 */
#include "store/Notifications.h"

#include "platform/Notifier.h"

Notifications::Notifications(Notifier *notifier, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
{
}

void Notifications::post(const QString &title, const QString &body)
{
    if (m_notifier) {
        m_notifier->post(title, body);
    }
}

void Notifications::requestPermission()
{
    if (!m_notifier) {
        // Emitted before requestPermission() returns, so a receiver must already be connected.
        Q_EMIT permissionAnswered(false, std::nullopt);
        return;
    }
    ask();
}

QCoro::Task<> Notifications::ask()
{
    // This object may be destroyed while the request is pending; the guard is tested before the
    // signal is emitted.
    const QPointer<Notifications> self(this);
    bool granted = false;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> asking = m_notifier->requestPermission();
        granted = co_await asking;
    } catch (const std::exception &error) {
        // granted is still false here.
        failure = QString::fromUtf8(error.what());
    }
    if (self) {
        Q_EMIT self->permissionAnswered(granted, failure);
    }
}
