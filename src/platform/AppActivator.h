#pragma once

#include <QtGlobal>

// Brings a running application forward with all its windows. Main thread only.
class AppActivator
{
public:
    virtual ~AppActivator() = default;

    // Activates the windows of the process; false when it has none the desktop lists or the
    // request could not be made.
    virtual bool activate(qint32 pid) = 0;
};
