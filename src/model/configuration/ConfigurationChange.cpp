#include "model/configuration/ConfigurationChange.h"

#include <QHash>

namespace {

// The configuration without its profiles and the lists the views follow on their own (to-dos),
// or not at all (the shelf, the old clipboard list, where floating docks were left, how far the
// docks stand from the edge: those move the dock windows, not what they draw).
DockConfiguration settingsOf(const DockConfiguration &configuration)
{
    DockConfiguration settings = configuration;
    settings.profiles.clear();
    settings.activeProfileID.reset();
    settings.todos.clear();
    settings.shelf.clear();
    settings.clipboard.clear();
    settings.floatingPositions.clear();
    settings.edgeGap = 0;
    return settings;
}

} // namespace

ConfigurationChange ConfigurationChange::between(const DockConfiguration &before,
                                                 const DockConfiguration &after)
{
    ConfigurationChange change;
    change.todos = before.todos != after.todos;
    change.settings = !(settingsOf(before) == settingsOf(after));
    change.layout = change.settings || before.activeProfileID != after.activeProfileID
        || before.profiles.size() != after.profiles.size();

    QHash<QUuid, const DockWidget *> old;
    for (const DockProfile &profile : before.profiles) {
        for (const DockWidget &widget : profile.widgets) {
            old.insert(widget.id, &widget);
        }
    }
    for (qsizetype p = 0; p < after.profiles.size(); ++p) {
        const DockProfile &profile = after.profiles.at(p);
        const DockProfile *was = p < before.profiles.size() ? &before.profiles.at(p) : nullptr;
        if (!was || was->id != profile.id || was->name != profile.name
            || was->widgets.size() != profile.widgets.size()) {
            change.layout = true;
        }
        for (qsizetype w = 0; w < profile.widgets.size(); ++w) {
            const DockWidget &widget = profile.widgets.at(w);
            if (was && !change.layout) {
                const DockWidget &previous = was->widgets.at(w);
                change.layout = previous.id != widget.id || previous.kind != widget.kind;
            }
            const auto found = old.find(widget.id);
            if (found == old.end()) {
                change.widgets.insert(widget.id);
                continue;
            }
            if (!(*found.value() == widget)) {
                change.widgets.insert(widget.id);
            }
            old.erase(found);
        }
    }
    // What is left went away.
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        change.widgets.insert(it.key());
    }
    return change;
}
