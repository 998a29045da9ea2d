#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The desktop's notification service.
class Notifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Posts one notification now, with the default sound; failures are ignored.
    virtual void post(const QString &title, const QString &body) = 0;
    // Posts one notification and answers whether a notification service took it: false where
    // none runs, or one does not answer within a few seconds. Never throws.
    virtual QCoro::Task<bool> deliver(const QString &title, const QString &body) = 0;
    // Whether notifications may be shown; throws a DomainError when the answer cannot be had.
    virtual QCoro::Task<bool> requestPermission() = 0;
};
