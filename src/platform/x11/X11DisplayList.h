#pragma once

#include "platform/DisplayList.h"

class X11Connection;
class X11WindowControl;

// Qt's screens, identified by their monitors, with the room other programs' panels reserve (their
// windows' struts, as the window control's watcher reads them on a thread of its own) taken off
// each one; changed when that room does. While no
// monitor is lit, Qt's stand-in screen is given the desktop's size.
class X11DisplayList : public DisplayList
{
    Q_OBJECT

public:
    X11DisplayList(X11Connection &x, X11WindowControl &windows, QObject *parent = nullptr);
    ~X11DisplayList() override;

    QList<DisplayInfo> displays() const override;

private:
    void watch(QScreen *screen);

    X11Connection &m_x;
    X11WindowControl &m_windows;
    bool m_watchingSize = false;
};
