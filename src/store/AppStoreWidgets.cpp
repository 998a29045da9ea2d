/*
 * Changes the widget lists held in the profiles. Edits are made on copies and go back through
 * setConfig, often by way of setProfileWidgets, and new or changed widgets must first pass
 * acceptsWidget. add, remove, move and moveDisplayed work on the profile that profileIndex gives
 * for m_activeDisplay, which a pin may decide; set and addWidget use the active profile, and
 * update searches all of them.
 */
#include "model/Catalog.h"
#include "model/DomainError.h"
#include "model/Reordering.h"
#include "services/connection/Keychain.h"
#include "store/AppStore.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <exception>

namespace {

// Counted per profile, not over the whole configuration.
constexpr qsizetype maximumWidgets = 150;

// Widgets whose remote state belongs to their settings: a change voids a running refresh and
// a rate-limit wait. Kinds outside the catalog fall back to "integration".
bool hasSettingsBoundRemoteState(const QString &kind)
{
    const QString family = Catalog::find(kind).family;
    return family == QLatin1String("weather") || family == QLatin1String("integration");
}

// Gives the first match when an id is repeated, and -1 when there is none.
qsizetype indexOfWidget(const QList<DockWidget> &widgets, const QUuid &id)
{
    const auto found = std::find_if(widgets.cbegin(), widgets.cend(),
                                    [&](const DockWidget &widget) { return widget.id == id; });
    return found == widgets.cend() ? -1 : std::distance(widgets.cbegin(), found);
}

} // namespace

// Without any profile, value() returns a default one, so the list is then that of a fresh profile.
QList<DockWidget> AppStore::widgets() const
{
    return m_config.profiles.value(m_config.activeIndex()).widgets;
}

void AppStore::setProfileWidgets(int profileIndex, QList<DockWidget> widgets)
{
    DockConfiguration configuration = m_config;
    // A configuration without profiles has nowhere to keep widgets.
    if (profileIndex < 0 || profileIndex >= configuration.profiles.size()) {
        return;
    }
    configuration.profiles[profileIndex].widgets = std::move(widgets);
    setConfig(std::move(configuration));
}

// On refusal the reason goes to setError, so callers only have to return. Exceptions other than
// DomainError pass through.
bool AppStore::acceptsWidget(const DockWidget &widget)
{
    try {
        DockConfiguration::validateWidget(widget);
    } catch (const DomainError &refusal) {
        // Refused now rather than kept in a configuration that no later save could write.
        setError(refusal.message());
        return false;
    }
    return true;
}

// Replaces the widget of the same id in the first profile that holds it. An id found nowhere
// changes nothing.
void AppStore::update(const DockWidget &widget)
{
    if (!acceptsWidget(widget)) {
        return;
    }
    DockConfiguration configuration = m_config;
    for (DockProfile &profile : configuration.profiles) {
        const qsizetype index = indexOfWidget(profile.widgets, widget.id);
        if (index < 0) {
            continue;
        }
        // Compared before the stored widget is overwritten: an update that changes nothing must
        // not cancel a running load or lift a rate-limit wait.
        if (profile.widgets.at(index) != widget && hasSettingsBoundRemoteState(widget.kind)) {
            // The tile keeps its last value until the next refresh.
            resetRemoteState(widget.id);
        }
        profile.widgets[index] = widget;
        setConfig(std::move(configuration));
        // The loop runs over the configuration that was just moved away, so it must end here.
        return;
    }
}

void AppStore::set(const QUuid &widget, const QString &key, const std::optional<QString> &value)
{
    const QList<DockWidget> active = widgets();
    const qsizetype index = indexOfWidget(active, widget);
    if (index < 0) {
        return;
    }
    DockWidget changed = active.at(index);
    // No value removes the key, whereas an empty string is stored as a value.
    if (value) {
        changed.options.insert(key, *value);
    } else {
        changed.options.remove(key);
    }
    update(changed);
}

void AppStore::add(const QString &kind)
{
    const int index = profileIndex(m_activeDisplay);
    QList<DockWidget> list = m_config.profiles.value(index).widgets;
    // A full list ends the call silently here, while addWidget reports it.
    if (list.size() >= maximumWidgets) {
        return;
    }
    const DockWidget added { QUuid::createUuid(), kind, QString(), {} };
    if (!acceptsWidget(added)) {
        return;
    }
    list.append(added);
    setProfileWidgets(index, std::move(list));
}

void AppStore::addWidget(const DockWidget &widget)
{
    QList<DockWidget> list = widgets();
    if (list.size() >= maximumWidgets) {
        setError(QStringLiteral("This dock already has 150 widgets."));
        return;
    }
    DockWidget copy = widget;
    // Always a new id, so that the copy shares neither remote state nor credentials with the
    // widget it came from.
    copy.id = QUuid::createUuid();
    if (!acceptsWidget(copy)) {
        return;
    }
    list.append(std::move(copy));
    setProfileWidgets(m_config.activeIndex(), std::move(list));
}

void AppStore::remove(const QUuid &widget)
{
    // The job is cancelled before its value is dropped; otherwise a late answer could publish a
    // value for the removed widget.
    resetRemoteState(widget);
    if (m_remote.remove(widget) > 0) {
        Q_EMIT remoteChanged(widget);
    }

    const int index = profileIndex(m_activeDisplay);
    QList<DockWidget> list = m_config.profiles.value(index).widgets;
    list.removeIf([&](const DockWidget &candidate) { return candidate.id == widget; });
    setProfileWidgets(index, std::move(list));

    // Runs on m_config after the removal. Credentials belong to the widget id, so they stay while
    // another profile still holds the same id.
    const bool stillHeld
        = std::any_of(m_config.profiles.cbegin(), m_config.profiles.cend(), [&](const DockProfile &profile) {
              return indexOfWidget(profile.widgets, widget) >= 0;
          });
    if (stillHeld) {
        return;
    }
    try {
        keychain().deleteAll(widget);
    } catch (const std::exception &failure) {
        // The widget stays removed; its orphaned items go at the next start.
        setError(QStringLiteral("A stored credential could not be removed: ")
                 + QString::fromUtf8(failure.what()));
    }
}

void AppStore::move(const QUuid &widget, int offset)
{
    const int index = profileIndex(m_activeDisplay);
    QList<DockWidget> list = m_config.profiles.value(index).widgets;
    const qsizetype from = indexOfWidget(list, widget);
    if (from < 0) {
        return;
    }
    // 64-bit sum: an offset near the int limits must not wrap into range.
    const qint64 to = qint64(from) + offset;
    if (to < 0 || to >= list.size()) {
        return;
    }
    // Trades places with the widget at the target and does not shift those between: moving A by 2
    // in A, B, C gives C, B, A.
    list.swapItemsAt(from, to);
    setProfileWidgets(index, std::move(list));
}

// Both positions count only the widgets displayed now, so they cannot be used directly as indexes
// into the profile's list, which may also hold hidden ones.
void AppStore::moveDisplayed(int from, int to)
{
    const QList<DockWidget> shown = displayedWidgets(m_activeDisplay);
    const qsizetype count = shown.size();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
        return;
    }

    QList<QUuid> shownIds;
    shownIds.reserve(count);
    for (const DockWidget &widget : shown) {
        shownIds.append(widget.id);
    }
    const QList<QUuid> order = Reordering::reordered(shownIds, from, to);
    const QSet<QUuid> shownSet(shownIds.cbegin(), shownIds.cend());

    const int index = profileIndex(m_activeDisplay);
    const QList<DockWidget> current = m_config.profiles.value(index).widgets;
    QHash<QUuid, DockWidget> byId;
    for (const DockWidget &widget : current) {
        // With a repeated id the first widget wins.
        if (!byId.contains(widget.id)) {
            byId.insert(widget.id, widget);
        }
    }

    // Hidden widgets keep their places; the shown ones fill the remaining places in the new order.
    QList<DockWidget> rebuilt;
    rebuilt.reserve(current.size());
    qsizetype next = 0;
    for (const DockWidget &widget : current) {
        // Take A, H, B, C with H hidden and the new order B, C, A: the result is B, H, C, A. The
        // check on next keeps a repeated id from reading past the end of the order.
        if (shownSet.contains(widget.id) && next < order.size()) {
            // Falls back to the widget already in this place if the ordered id is not in the
            // profile's list.
            rebuilt.append(byId.value(order.at(next), widget));
            ++next;
        } else {
            rebuilt.append(widget);
        }
    }
    setProfileWidgets(index, std::move(rebuilt));
}
