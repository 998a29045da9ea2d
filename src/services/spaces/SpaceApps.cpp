/*
 * Maps between a desktop-entry id and the path of an installed entry, in both directions, and
 * holds ids to the same SpaceImport rule either way.
 */
#include "services/spaces/SpaceApps.h"

#include "model/spaces/SpaceImportRules.h"
#include "platform/Opener.h"
#include "platform/files/DesktopEntry.h"

namespace SpaceApps {

std::optional<QString> locate(const QString &identifier, const QStringList &folders)
{
    if (!SpaceImport::isAppIdentifier(identifier)) {
        return std::nullopt;
    }
    const QString path = DesktopEntry::firstInstalled({ identifier }, folders);
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

std::optional<QString> identifier(const QString &path, const QStringList &folders)
{
    if (path.isEmpty() || !Opener::isInstalledEntry(path, folders)) {
        return std::nullopt;
    }
    // Being installed is not enough: the id taken from the path must also pass the rule.
    const QString id = DesktopEntry::idForPath(path);
    return SpaceImport::isAppIdentifier(id) ? std::optional(id) : std::nullopt;
}

} // namespace SpaceApps
