#pragma once

#include "platform/DisplayList.h"

class X11Connection;

// Qt's screens, identified by their monitors, with the room other programs' panels reserve
// (read from their windows' struts on the shared X connection) taken off each one. While no
// monitor is lit, Qt's stand-in screen is given the desktop's size.
class X11DisplayList : public DisplayList
{
    Q_OBJECT

public:
    explicit X11DisplayList(X11Connection &x, QObject *parent = nullptr);
    ~X11DisplayList() override;

    QList<DisplayInfo> displays() const override;

private:
    void watch(QScreen *screen);

    X11Connection &m_x;
    bool m_watchingSize = false;
};
