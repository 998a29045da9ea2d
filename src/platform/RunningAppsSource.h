#pragma once

#include "platform/RunningApp.h"

#include <QList>
#include <QObject>

// Where the store learns which applications run: the desktop's list of regular apps, one
// entry per process. Main thread only.
class RunningAppsSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The regular apps running now, in the desktop's listing order.
    virtual QList<RunningApp> list() = 0;

Q_SIGNALS:
    // An app was launched or quit; list() tells which.
    void changed();
};
