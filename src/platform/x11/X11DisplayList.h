#pragma once

#include "platform/DisplayList.h"

// Qt's screens, identified by their monitors, with the room other programs' panels reserve
// (read from their windows' struts) taken off each one.
class X11DisplayList : public DisplayList
{
    Q_OBJECT

public:
    explicit X11DisplayList(QObject *parent = nullptr);

    QList<DisplayInfo> displays() const override;

private:
    void watch(QScreen *screen);
};
