#pragma once

#include "platform/Notifier.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The notifications of timers and routines, through the desktop's notification service.
class Notifications : public QObject
{
    Q_OBJECT

public:
    // Without a notifier nothing is ever posted and permission is never granted.
    explicit Notifications(Notifier *notifier, QObject *parent = nullptr);

    bool isAvailable() const { return m_notifier != nullptr; }
    // Posts at once.
    void post(const QString &title, const QString &body);
    // Asks for permission; permissionAnswered follows.
    void requestPermission();

Q_SIGNALS:
    // The answer, and the failure of the request when it failed.
    void permissionAnswered(bool granted, const std::optional<QString> &failure);

private:
    QCoro::Task<> ask();

    QPointer<Notifier> m_notifier;
};
