#pragma once

#include "platform/DesktopPictureSetter.h"

// Any X11 desktop that draws the root window's picture: xwallpaper sets it, on one output or
// on all of them.
class XWallpaperDesktopPicture : public DesktopPictureSetter
{
public:
    bool setsEachDisplay() const override { return true; }
    QCoro::Task<> set(QString path, QString output) override;

    // xwallpaper's arguments: the picture fills the output, cropped rather than stretched.
    static QStringList arguments(const QString &path, const QString &output);
};
