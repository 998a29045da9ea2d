/*
 * Computes a new configuration from an old one and never touches the one passed in. The widget
 * functions that take a profile index check it first, edit a copy of that profile's widget list
 * and put the list into a copied configuration. find() and update() take no index and search the
 * profiles in order, stopping at the first match. New or changed widgets pass validateWidget()
 * before a result exists, so an exception leaves the caller with the configuration it had.
 */
#include "model/configuration/WidgetOperations.h"

#include "model/common/DomainError.h"
#include "model/dock/Reordering.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace WidgetOperations {

namespace {

// Gives the first match in list order, or -1. Callers have to test for a negative result before
// they use it as an index.
qsizetype indexOfWidget(const QList<DockWidget> &widgets, const QUuid &id)
{
    const auto found = std::find_if(widgets.cbegin(), widgets.cend(),
                                    [&](const DockWidget &widget) { return widget.id == id; });
    return found == widgets.cend() ? -1 : std::distance(widgets.cbegin(), found);
}

// Guards the profiles.at() calls below, which require a valid index. It also refuses every index
// when there are no profiles.
bool isProfile(const DockConfiguration &configuration, int profileIndex)
{
    return profileIndex >= 0 && profileIndex < configuration.profiles.size();
}

// The index has to be checked with isProfile() beforehand, and new widgets have to be validated,
// since neither happens here. The configuration arrives by value, so the assignment changes this
// copy alone.
DockConfiguration withWidgets(DockConfiguration configuration, int profileIndex, QList<DockWidget> widgets)
{
    configuration.profiles[profileIndex].widgets = std::move(widgets);
    return configuration;
}

} // namespace

// Returns a copy, so changing it has no effect until it is handed to update().
std::optional<DockWidget> find(const DockConfiguration &configuration, const QUuid &widget)
{
    for (const DockProfile &profile : configuration.profiles) {
        const qsizetype index = indexOfWidget(profile.widgets, widget);
        if (index >= 0) {
            return profile.widgets.at(index);
        }
    }
    return std::nullopt;
}

bool isHeld(const DockConfiguration &configuration, const QUuid &widget)
{
    return find(configuration, widget).has_value();
}

std::optional<DockConfiguration> update(const DockConfiguration &configuration, const DockWidget &widget)
{
    for (qsizetype p = 0; p < configuration.profiles.size(); ++p) {
        const qsizetype index = indexOfWidget(configuration.profiles.at(p).widgets, widget.id);
        if (index < 0) {
            continue;
        }
        // Refused now rather than kept in a configuration that no later save could write.
        DockConfiguration::validateWidget(widget);
        // Copied only after the widget is found and valid. The index was found in the old
        // configuration and still fits, because the copy has the same profiles and widgets in the
        // same order.
        DockConfiguration changed = configuration;
        changed.profiles[p].widgets[index] = widget;
        return changed;
    }
    return std::nullopt;
}

// Builds the changed widget here and leaves validation and replacement to update(), so one option
// is held to the same rules as a whole edited widget.
std::optional<DockConfiguration> set(const DockConfiguration &configuration, int profileIndex,
                                     const QUuid &widget, const QString &key,
                                     const std::optional<QString> &value)
{
    if (!isProfile(configuration, profileIndex)) {
        return std::nullopt;
    }
    const QList<DockWidget> &widgets = configuration.profiles.at(profileIndex).widgets;
    const qsizetype index = indexOfWidget(widgets, widget);
    if (index < 0) {
        return std::nullopt;
    }
    DockWidget changed = widgets.at(index);
    // A present value is stored even when it is an empty string; only a missing value removes the
    // key.
    if (value) {
        changed.options.insert(key, *value);
    } else {
        changed.options.remove(key);
    }
    return update(configuration, changed);
}

std::optional<DockConfiguration> add(const DockConfiguration &configuration, int profileIndex,
                                     const QString &kind)
{
    // A configuration without profiles has nowhere to keep widgets.
    if (!isProfile(configuration, profileIndex)) {
        return std::nullopt;
    }
    QList<DockWidget> widgets = configuration.profiles.at(profileIndex).widgets;
    // Tested before appending, so a list one below the maximum can still take a widget and ends
    // exactly at it.
    if (widgets.size() >= DockConfiguration::maximumWidgets) {
        return std::nullopt;
    }
    const DockWidget added { QUuid::createUuid(), kind, QString(), {} };
    // Rejects a kind that validation does not accept, before the list is touched.
    DockConfiguration::validateWidget(added);
    widgets.append(added);
    return withWidgets(configuration, profileIndex, std::move(widgets));
}

std::optional<DockConfiguration> addCopy(const DockConfiguration &configuration, int profileIndex,
                                         const DockWidget &widget)
{
    if (!isProfile(configuration, profileIndex)) {
        return std::nullopt;
    }
    QList<DockWidget> widgets = configuration.profiles.at(profileIndex).widgets;
    if (widgets.size() >= DockConfiguration::maximumWidgets) {
        // A full dock is reported by exception here, while add() returns nothing, so callers have
        // to handle the two differently. The sentence spells out the limit, so a change to
        // maximumWidgets has to change it too.
        throw DomainError(QStringLiteral("This dock already has 150 widgets."));
    }
    DockWidget copy = widget;
    // With the old id, a copy placed behind its original could not be reached, because lookups
    // stop at the first match.
    copy.id = QUuid::createUuid();
    DockConfiguration::validateWidget(copy);
    widgets.append(std::move(copy));
    return withWidgets(configuration, profileIndex, std::move(widgets));
}

std::optional<DockConfiguration> remove(const DockConfiguration &configuration, int profileIndex,
                                        const QUuid &widget)
{
    if (!isProfile(configuration, profileIndex)) {
        return std::nullopt;
    }
    QList<DockWidget> widgets = configuration.profiles.at(profileIndex).widgets;
    // Drops every widget of the profile with this id, not just the first, and keeps the order of
    // the rest.
    widgets.removeIf([&](const DockWidget &candidate) { return candidate.id == widget; });
    return withWidgets(configuration, profileIndex, std::move(widgets));
}

// Exchanges two places and leaves the widgets between them alone: in A, B, C, D an offset of 2 on
// A gives C, B, A, D. A target outside the list is refused, not cut to the nearest end.
std::optional<DockConfiguration> move(const DockConfiguration &configuration, int profileIndex,
                                      const QUuid &widget, int offset)
{
    if (!isProfile(configuration, profileIndex)) {
        return std::nullopt;
    }
    QList<DockWidget> widgets = configuration.profiles.at(profileIndex).widgets;
    const qsizetype from = indexOfWidget(widgets, widget);
    if (from < 0) {
        return std::nullopt;
    }
    // 64-bit sum: an offset near the int limits must not wrap into range.
    const qint64 to = qint64(from) + offset;
    if (to < 0 || to >= widgets.size()) {
        return std::nullopt;
    }
    widgets.swapItemsAt(from, to);
    return withWidgets(configuration, profileIndex, std::move(widgets));
}

std::optional<DockConfiguration> moveShown(const DockConfiguration &configuration, int profileIndex,
                                           const QList<QUuid> &shown, int from, int to)
{
    // Both positions count places in the shown list, not in the profile, so they are checked
    // against its size.
    const qsizetype count = shown.size();
    if (!isProfile(configuration, profileIndex) || from < 0 || from >= count || to < 0 || to >= count
        || from == to) {
        return std::nullopt;
    }
    const QList<QUuid> order = Reordering::reordered(shown, from, to);
    const QSet<QUuid> shownSet(shown.cbegin(), shown.cend());

    const QList<DockWidget> &current = configuration.profiles.at(profileIndex).widgets;
    // Looks widgets up by id while the list is rebuilt. The first widget with an id wins, as in
    // indexOfWidget().
    QHash<QUuid, DockWidget> byId;
    for (const DockWidget &widget : current) {
        if (!byId.contains(widget.id)) {
            byId.insert(widget.id, widget);
        }
    }

    // Hidden widgets keep their places; the shown ones fill the remaining places in the new order.
    QList<DockWidget> rebuilt;
    rebuilt.reserve(current.size());
    qsizetype next = 0;
    // With A, H, B, C in the profile, H hidden and the new order B, C, A, the place of A takes B,
    // H stays, the place of B takes C and the place of C takes A: B, H, C, A.
    for (const DockWidget &widget : current) {
        if (shownSet.contains(widget.id) && next < order.size()) {
            // An ordered id that the profile does not hold falls back to the widget already in
            // this place. The rebuilt list therefore always has as many widgets as the current
            // one.
            rebuilt.append(byId.value(order.at(next), widget));
            ++next;
        } else {
            rebuilt.append(widget);
        }
    }
    return withWidgets(configuration, profileIndex, std::move(rebuilt));
}

std::optional<DockConfiguration> addTodo(const DockConfiguration &configuration, const QString &text)
{
    // The trimmed text is also what gets stored, so text of white space alone adds nothing and
    // outer spaces are not kept.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    DockConfiguration changed = configuration;
    changed.todos.append(TodoItem { QUuid::createUuid(), trimmed, false });
    return changed;
}

std::optional<DockConfiguration> toggleTodo(const DockConfiguration &configuration, const QUuid &todo)
{
    DockConfiguration changed = configuration;
    // Searches the copy, not the original, because the entry found is changed through the
    // iterator.
    const auto found = std::find_if(changed.todos.begin(), changed.todos.end(),
                                    [&todo](const TodoItem &item) { return item.id == todo; });
    if (found == changed.todos.end()) {
        return std::nullopt;
    }
    found->completed = !found->completed;
    return changed;
}

} // namespace WidgetOperations
