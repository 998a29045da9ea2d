/*
 * Chooses how the desktop picture is set from the session's XDG_CURRENT_DESKTOP: Plasma's way,
 * that of GNOME and its relatives, or plain X.
 */
#include "platform/DesktopPictureSetter.h"

#include "platform/dbus/PlasmaDesktopPicture.h"
#include "platform/system/GnomeDesktopPicture.h"
#include "platform/x11/XWallpaperDesktopPicture.h"

using namespace Qt::StringLiterals;

std::unique_ptr<DesktopPictureSetter> DesktopPictureSetter::forCurrentDesktop()
{
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    // Entries are tried in the order the session lists them; when the variable is unset the list
    // is empty and the X setter is returned.
    for (const QString &desktop : desktops) {
        if (desktop.compare(u"KDE"_s, Qt::CaseInsensitive) == 0) {
            return std::make_unique<PlasmaDesktopPicture>();
        }
        for (const QString &gnome : { u"GNOME"_s, u"Unity"_s, u"Budgie"_s, u"Pantheon"_s }) {
            if (desktop.compare(gnome, Qt::CaseInsensitive) == 0) {
                return std::make_unique<GnomeDesktopPicture>();
            }
        }
    }
    return std::make_unique<XWallpaperDesktopPicture>();
}
