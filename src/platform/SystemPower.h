#pragma once

#include <QObject>
#include <QString>

// Putting this computer to sleep.
class SystemPower : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks for sleep at once and returns without waiting for it.
    virtual void suspend() = 0;

Q_SIGNALS:
    // The request was refused; the sentence says why.
    void suspendFailed(const QString &message);
};
