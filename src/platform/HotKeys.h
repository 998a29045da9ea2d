#pragma once

#include "model/shell/Shortcut.h"

#include <QObject>

// System-wide keyboard shortcuts that reach the program whichever window has the keyboard.
// Main thread only.
class HotKeys : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes the shortcut for the program under an id; false when the desktop refuses it (another
    // program holds it, or the keyboard has no such key).
    virtual bool add(int id, const Shortcut &shortcut) = 0;
    // Gives every shortcut back.
    virtual void clear() = 0;

Q_SIGNALS:
    // Emitted after the event has been handled, so the receiver may take the keyboard.
    void pressed(int id);
};
