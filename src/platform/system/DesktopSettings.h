#pragma once

#include "platform/SystemSettings.h"

#include <QString>
#include <QStringList>

// The settings program of GNOME, Plasma or Xfce, picked by the session's desktop, else the first
// one installed.
class DesktopSettings : public SystemSettings
{
public:
    bool open(Page page) override;

    // The program and its arguments for a page on the named desktop; empty when it has none.
    static QStringList command(const QString &desktop, Page page);
    // The command this session would run for the page: its desktop's first, else the first
    // installed one; empty when no settings program for it is installed.
    static QStringList installed(Page page);
};
