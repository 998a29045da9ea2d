#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The applications a Space names, by desktop-entry id: "<id>.desktop" among the direct entries
// of the XDG application folders. Safe on any thread.
namespace SpaceApps {

// The path of the installed entry with this id; none for an id a Space may not name (see
// SpaceImport::isAppIdentifier), which is never looked up.
std::optional<QString> locate(const QString &identifier, const QStringList &folders);

// The id under which a Space names the application at `path`: only a desktop entry inside one of
// the folders has one.
std::optional<QString> identifier(const QString &path, const QStringList &folders);

} // namespace SpaceApps
