#pragma once

#include <QList>
#include <QObject>
#include <QRect>

// The full-screen windows of the application in front.
class FullScreenWatcher : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Qt's global coordinates; empty when the window in front is not full screen or is one of
    // this program's own.
    virtual QList<QRect> frames() const = 0;

Q_SIGNALS:
    // Another window came to the front, the desktop changed, or the front window's full-screen
    // state or frame changed.
    void changed();
    // Another window came to the front (the window's own moves do not count).
    void activeChanged();
};
