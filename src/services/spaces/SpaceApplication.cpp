/*
 * Builds the new configuration on a copy: it collects the ids in use, turns the Space's widgets
 * into new ones, lays the Space's look over the copy, then appends and activates the profile.
 * Validation comes last, so a refusal throws before anything is returned and the caller's
 * configuration stays as it was.
 */
#include "services/spaces/SpaceApplication.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"

namespace {

// A fresh id no profile or widget of the configuration has.
QUuid freshId(const QSet<QUuid> &taken)
{
    QUuid id = QUuid::createUuid();
    while (taken.contains(id)) {
        id = QUuid::createUuid();
    }
    return id;
}

} // namespace

namespace SpaceApplication {

// Trimming serves the test alone: "  Work" keeps its leading spaces, while "   " becomes "Imported
// Space".
QString profileName(const QString &spaceName)
{
    // Blank as validation sees it, which refuses a profile with such a name.
    return spaceName.trimmed().isEmpty() ? QStringLiteral("Imported Space") : spaceName;
}

void checkRoom(const DockConfiguration &configuration)
{
    if (configuration.profiles.size() >= DockConfiguration::maximumProfiles) {
        throw DomainError::invalid(QStringLiteral("You already have the most profiles Halvorn keeps (%1).")
                                       .arg(DockConfiguration::maximumProfiles));
    }
}

Applied apply(const DockConfiguration &configuration, const Space &space,
              const QMap<QString, QString> &stored, const Locate &locate)
{
    checkRoom(configuration);
    // Profiles and widgets share one set, so a new id differs from both kinds.
    QSet<QUuid> taken;
    for (const DockProfile &profile : configuration.profiles) {
        taken.insert(profile.id);
        for (const DockWidget &widget : profile.widgets) {
            taken.insert(widget.id);
        }
    }

    DockConfiguration result = configuration;
    // A copy too: the edits below count only once setDesktopOptions puts it back.
    DesktopOptions desktop = result.desktopOptions();
    QList<DockWidget> widgets;
    widgets.reserve(space.widgets.size());
    for (const SpaceWidget &carried : space.widgets) {
        DockWidget widget;
        widget.id = freshId(taken);
        // Reserved at once, so neither a later widget nor the new profile can get the same id.
        taken.insert(widget.id);
        widget.kind = carried.kind;
        widget.title = carried.title;
        widget.options = carried.options;
        if (carried.bundleIdentifier) {
            // A widget whose application isn't found is still added, with the options it carried
            // but no custom icon.
            if (const std::optional<QString> path = locate(*carried.bundleIdentifier)) {
                widget.options.insert(WidgetOption::path, *path);
                if (carried.iconImage && stored.contains(*carried.iconImage)) {
                    desktop.customAppIcons.insert(*carried.bundleIdentifier,
                                                  stored.value(*carried.iconImage));
                }
            }
        }
        widgets.append(std::move(widget));
    }

    const SpaceAppearance &look = space.appearance;
    result.style = look.style;
    result.monochrome = look.monochrome;
    result.tiles = look.tiles;
    result.tileBorders = look.tileBorders;
    result.scale = look.scale;
    result.spacing = look.spacing;
    result.position = look.position;
    result.alignment = look.alignment;
    result.edgeGap = look.edgeGap;
    desktop.appIconStyle = look.appIconStyle;
    desktop.backgroundBlur = look.backgroundBlur;
    desktop.backgroundDim = look.backgroundDim;
    // Without a stored picture the current background image stays, though blur and dim are already
    // the Space's.
    if (look.backgroundImage && stored.contains(*look.backgroundImage)) {
        desktop.backgroundImage = stored.value(*look.backgroundImage);
    }
    result.setDesktopOptions(desktop);

    Applied applied;
    applied.profile = freshId(taken);
    applied.name = profileName(space.name);
    DockProfile profile;
    profile.id = applied.profile;
    profile.name = applied.name;
    profile.widgets = std::move(widgets);
    result.profiles.append(std::move(profile));
    result.activeProfileID = applied.profile;
    // Runs once the profile is in and active, so it judges the configuration exactly as it will be
    // returned.
    result.validate();
    applied.configuration = std::move(result);
    return applied;
}

} // namespace SpaceApplication
