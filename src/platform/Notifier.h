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
    // Whether notifications may be shown; throws a DomainError when the answer cannot be had.
    virtual QCoro::Task<bool> requestPermission() = 0;
};
