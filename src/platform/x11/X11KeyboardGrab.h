#pragma once

#include "platform/KeyboardGrab.h"

#include <QList>
#include <xcb/xcb.h>

class X11Connection;

// Holds the whole keyboard with an active grab of the root window: while held, every key press
// and release comes to the program's X connection, which drops them, and none reaches another
// program or a window of this one.
class X11KeyboardGrab : public KeyboardGrab
{
    Q_OBJECT

public:
    explicit X11KeyboardGrab(X11Connection &x11, QObject *parent = nullptr);
    ~X11KeyboardGrab() override;

    bool grab() override;
    void release() override;
    bool isHeld() const override { return m_held; }

private:
    void keyPressed(const xcb_generic_event_t *event);

    X11Connection &m_x11;
    QList<xcb_keycode_t> m_escape;
    bool m_held = false;
};
