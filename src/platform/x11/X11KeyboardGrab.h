#pragma once

#include "platform/KeyboardGrab.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <xcb/xcb.h>

// Holds the whole keyboard on Qt's own X connection with an active grab of the root window:
// while held, every key press and release comes to this program and none reaches another.
class X11KeyboardGrab : public KeyboardGrab, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11KeyboardGrab(QObject *parent = nullptr);
    ~X11KeyboardGrab() override;

    bool grab() override;
    void release() override;
    bool isHeld() const override { return m_held; }

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    xcb_connection_t *m_connection = nullptr;
    QList<xcb_keycode_t> m_escape;
    bool m_held = false;
};
