#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// What the settings sections decide from the configuration and how a choice changes it; the
// sections show and write the results.
namespace SettingsChoices {

// The running-apps choice stands for two fields: "none" while running apps are off, else the
// placement ("left", "beforeApps", "afterApps", "right").
QString runningApps(const DockConfiguration &configuration);
// Chooses in one change: "none" turns running apps off and keeps the placement; a placement
// turns them on and stores it.
DockConfiguration withRunningApps(const DockConfiguration &configuration, const QString &choice);

// A profile renamed to the text as typed; nothing when the text is blank after trimming white
// space and line breaks (no save could write it) or no profile has the id.
std::optional<DockConfiguration> renamed(const DockConfiguration &configuration, const QUuid &profile,
                                         const QString &name);

struct DockStyle
{
    QString value;
    QString name;
    // Covers the background picture.
    bool opaque = false;
};
// The six styles, in the order of the style grid.
const QList<DockStyle> &dockStyles();
// The note under the background sliders: why the picture cannot be seen, or empty. With no
// picture, what a picture does.
QString backgroundNote(const DockConfiguration &configuration);
// Tile borders follow the fills until they are set once.
bool tileBorders(const DockConfiguration &configuration);

} // namespace SettingsChoices
