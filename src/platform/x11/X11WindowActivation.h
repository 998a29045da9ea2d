#pragma once

#include "platform/AppActivator.h"

#include <QString>
#include <memory>

// Activates an application's windows on an X11 desktop: every window of the process that the
// window manager lists gets a _NET_ACTIVE_WINDOW request marked as coming from a pager (as a
// dock's click does), bottom-most first, so the one that was on top ends up active. Uses a
// connection of its own, made again after the server went away; without a reachable X server
// nothing can be activated.
class X11WindowActivation : public AppActivator
{
public:
    // display: the X display to connect to; empty means $DISPLAY.
    explicit X11WindowActivation(QString display = {});
    ~X11WindowActivation() override;

    bool activate(qint32 pid) override;

private:
    struct Connection;

    bool connect();

    QString m_display;
    std::unique_ptr<Connection> m_x;
};
