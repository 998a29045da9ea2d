/*
 * Opens a page of the desktop's settings by starting the program that shows it. open() gets its
 * command line from installed(), which goes through a list of desktops and takes the first whose
 * program is found on the PATH. The programs come from command(), a table that compares names
 * exactly, so they must be in upper case by the time they reach it.
 */
#include "platform/system/DesktopSettings.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QStringList DesktopSettings::command(const QString &desktop, Page page)
{
    if (desktop == "KDE"_L1) {
        switch (page) {
        case Page::displays:
            return { u"systemsettings"_s, u"kcm_kscreen"_s };
        case Page::bluetooth:
            return { u"systemsettings"_s, u"kcm_bluetooth"_s };
        case Page::notifications:
            return { u"systemsettings"_s, u"kcm_notifications"_s };
        case Page::sound:
            return { u"systemsettings"_s, u"kcm_pulseaudio"_s };
        }
    }
    if (desktop == "XFCE"_L1) {
        switch (page) {
        case Page::displays:
            return { u"xfce4-display-settings"_s };
        case Page::bluetooth:
            return { u"blueman-manager"_s };
        case Page::notifications:
            return { u"xfce4-notifyd-config"_s };
        case Page::sound:
            return { u"pavucontrol"_s };
        }
    }
    if (desktop == "GNOME"_L1) {
        switch (page) {
        case Page::displays:
            return { u"gnome-control-center"_s, u"display"_s };
        case Page::bluetooth:
            return { u"gnome-control-center"_s, u"bluetooth"_s };
        case Page::notifications:
            return { u"gnome-control-center"_s, u"notifications"_s };
        case Page::sound:
            return { u"gnome-control-center"_s, u"sound"_s };
        }
    }
    return {};
}

QStringList DesktopSettings::installed(Page page)
{
    QStringList desktops;
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts)) {
        // Unity and Budgie share GNOME's commands, so "Budgie:GNOME" becomes GNOME twice.
        desktops.append(name.toUpper() == "UNITY"_L1 || name.toUpper() == "BUDGIE"_L1 ? u"GNOME"_s
                                                                                      : name.toUpper());
    }
    // The fallbacks come after the session's own desktops, so they count only when none of those
    // has its program installed; a repeated name costs just another lookup.
    desktops << u"GNOME"_s << u"KDE"_s << u"XFCE"_s;
    for (const QString &desktop : std::as_const(desktops)) {
        const QStringList line = command(desktop, page);
        if (!line.isEmpty() && !QStandardPaths::findExecutable(line.first()).isEmpty()) {
            return line;
        }
    }
    return {};
}

bool DesktopSettings::open(Page page)
{
    QStringList line = installed(page);
    if (line.isEmpty()) {
        return false;
    }
    // takeFirst() leaves only the arguments in line, such as "sound" for "gnome-control-center".
    // The result tells that the program started, not that the page was shown.
    const QString program = line.takeFirst();
    return QProcess::startDetached(program, line);
}

SystemSettings &SystemSettings::system()
{
    static DesktopSettings settings;
    return settings;
}
