/*
 * Pure functions between the dock configuration and the settings controls: some read a
 * configuration and say what to show, others return a changed copy and leave the one passed in
 * alone. The style table serves both as the list of styles and as the source for the note that
 * explains a covered picture.
 */
#include "model/settings/SettingsChoices.h"

using namespace Qt::StringLiterals;

namespace SettingsChoices {

QString runningApps(const DockConfiguration &configuration)
{
    return configuration.liveApps ? configuration.desktopOptions().runningAppsPlacement : u"none"_s;
}

DockConfiguration withRunningApps(const DockConfiguration &configuration, const QString &choice)
{
    DockConfiguration changed = configuration;
    changed.liveApps = choice != u"none"_s;
    if (changed.liveApps) {
        // The options are edited as a copy and set back whole, which keeps the other options as
        // they were.
        DesktopOptions options = changed.desktopOptions();
        options.runningAppsPlacement = choice;
        changed.setDesktopOptions(options);
    }
    return changed;
}

std::optional<DockConfiguration> renamed(const DockConfiguration &configuration, const QUuid &profile,
                                         const QString &name)
{
    if (name.trimmed().isEmpty()) {
        return std::nullopt;
    }
    DockConfiguration changed = configuration;
    for (DockProfile &candidate : changed.profiles) {
        if (candidate.id == profile) {
            // Stored untrimmed: " Work " keeps its blanks, since trimming serves only the test
            // above.
            candidate.name = name;
            return changed;
        }
    }
    return std::nullopt;
}

const QList<DockStyle> &dockStyles()
{
    static const QList<DockStyle> styles {
        { u"darkGlass"_s, u"Dark Glass"_s, false },
        { u"lightGlass"_s, u"Light Glass"_s, false },
        { u"liquidGlass"_s, u"Liquid Glass"_s, false },
        { u"white"_s, u"White"_s, true },
        { u"black"_s, u"Black"_s, true },
        { u"transparent"_s, u"Transparent"_s, false },
    };
    return styles;
}

QString backgroundNote(const DockConfiguration &configuration)
{
    const DesktopOptions &options = configuration.desktopOptions();
    if (options.backgroundImage.isEmpty()) {
        return u"Sits under the dock style. A glass style lets it through; an opaque one does not."_s;
    }
    // Opacity is tested before reduced transparency, so with both in force the note names the
    // style. A style value missing from the table counts as not opaque.
    for (const DockStyle &style : dockStyles()) {
        if (style.opaque && style.value == configuration.style) {
            return u"The "_s + style.name
                + u" style is opaque, so it covers the picture. Try a glass style to see it."_s;
        }
    }
    if (options.reduceTransparency) {
        return u"Reduce transparency is on, so the picture is hidden."_s;
    }
    return {};
}

bool tileBorders(const DockConfiguration &configuration)
{
    // Unset borders take the value of tiles; a stored false stays false even with tiles on.
    return configuration.tileBorders.value_or(configuration.tiles);
}

} // namespace SettingsChoices
