#pragma once

#include <QObject>

// Takes every key press and release of the keyboard away from other programs while held.
class KeyboardGrab : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False when the keyboard cannot be taken (no X11 session, another program holds it).
    virtual bool grab() = 0;
    // Gives the keyboard back; harmless when not held.
    virtual void release() = 0;
    virtual bool isHeld() const = 0;

Q_SIGNALS:
    // Escape went down while the keyboard was held.
    void escapePressed();
};
