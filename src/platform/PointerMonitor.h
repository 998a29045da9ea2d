#pragma once

#include <QObject>
#include <QPoint>

// Watches the pointer anywhere on the desktop, over other programs' windows too. It costs
// nothing while the pointer rests.
class PointerMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // moved() is emitted only while active.
    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
    // Qt's global coordinates.
    virtual QPoint position() const = 0;

Q_SIGNALS:
    void moved();
};
