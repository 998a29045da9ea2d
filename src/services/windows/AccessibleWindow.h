#pragma once

#include "platform/RunningApp.h"

#include <QRectF>
#include <QString>

// One window of another app as the window list last read it. It keeps what acting on it needs,
// so a copy stays usable after the list has been read again.
struct AccessibleWindow
{
    // "<pid>:<window id>": the row key of the window list and its pictures.
    QString id;
    RunningApp app;
    // The window's id on the display (its X id).
    quint32 number = 0;
    QString title;
    // With the window manager's frame, in Qt's global coordinates.
    QRectF frame;
    bool minimized = false;
};
