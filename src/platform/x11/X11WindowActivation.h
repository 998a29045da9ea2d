#pragma once

#include "platform/AppActivator.h"

class X11Connection;

// Activates an application's windows on an X11 desktop: every window of the process that the
// window manager lists gets a _NET_ACTIVE_WINDOW request marked as coming from a pager (as a
// dock's click does), bottom-most first, so the one that was on top ends up active. An app known
// only by its window (RunningApp::windowKey) activates that window. Without a reachable X server
// nothing can be activated.
class X11WindowActivation : public AppActivator
{
public:
    explicit X11WindowActivation(X11Connection &x);

    bool activate(qint32 pid) override;

private:
    X11Connection &m_x;
};
