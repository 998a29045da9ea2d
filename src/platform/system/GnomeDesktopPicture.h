#pragma once

#include "platform/DesktopPictureSetter.h"

// GNOME and the desktops built on its settings: one picture for every display, for the light
// and the dark style alike.
class GnomeDesktopPicture : public DesktopPictureSetter
{
public:
    bool setsEachDisplay() const override { return false; }
    QCoro::Task<> set(QString path, QString output) override;
};
