#pragma once

#include "platform/DisplayList.h"

class X11Connection;

// Qt's screens, identified by their monitors, with the room other programs' panels reserve
// (read from their windows' struts on the shared X connection) taken off each one.
class X11DisplayList : public DisplayList
{
    Q_OBJECT

public:
    explicit X11DisplayList(X11Connection &x, QObject *parent = nullptr);

    QList<DisplayInfo> displays() const override;

private:
    void watch(QScreen *screen);

    X11Connection &m_x;
};
