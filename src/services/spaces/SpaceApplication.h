#pragma once

#include "model/configuration/DockConfiguration.h"
#include "model/spaces/Space.h"

#include <QMap>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// What applying a Space makes of the configuration: a new, active profile at the end with the
// Space's widgets, and the Space's look in place of the current one. The user's profiles are
// never changed. Pure: the pictures are stored, and the result assigned, by the caller.
namespace SpaceApplication {

// The path of the installed application with a desktop-entry id, or none.
using Locate = std::function<std::optional<QString>(const QString &identifier)>;

struct Applied
{
    DockConfiguration configuration;
    QUuid profile;
    QString name;
};

// The name the new profile gets: the Space's, or "Imported Space" for a blank one.
QString profileName(const QString &spaceName);

// Throws DomainError when the configuration holds as many profiles as it may.
void checkRoom(const DockConfiguration &configuration);

// The configuration with the Space applied, validated (so its look lies in the configuration's
// ranges). `stored` maps the Space's picture ids to the ids the picture store gave them. A widget
// naming an installed application gets its "path" and, with a stored icon picture, the custom
// icon. Throws DomainError at the profile limit and when validation refuses the result.
Applied apply(const DockConfiguration &configuration, const Space &space,
              const QMap<QString, QString> &stored, const Locate &locate);

} // namespace SpaceApplication
