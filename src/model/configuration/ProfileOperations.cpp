/*
 * Answers which profile and widgets a display shows, and derives changed configurations for
 * pinning, selecting, creating and removing profiles. Lookups go from display to pin text to
 * profile id to list index, falling back to the active profile when a step finds nothing. The
 * changing functions edit a copy and leave their argument alone. They do not run validation
 * themselves, but create() picks names and ids that it accepts.
 */
#include "model/configuration/ProfileOperations.h"

#include "model/common/JsonReader.h"

#include <algorithm>

namespace ProfileOperations {

namespace {

// A pin names a profile only in the hyphenated UUID form, digits in either case.
std::optional<QUuid> pinnedProfile(const QString &text)
{
    // Writing the parsed id back and comparing rejects text that QUuid reads but that has another
    // form, such as one in braces. Text that is no UUID parses to the null id, whose text differs
    // from it.
    const QUuid id = QUuid::fromString(text);
    if (JsonReader::uuidText(id) != text.toUpper()) {
        return std::nullopt;
    }
    return id;
}

} // namespace

int profileIndex(const DockConfiguration &configuration, const std::optional<QString> &display)
{
    const int active = configuration.activeIndex();
    if (!display) {
        return active;
    }
    // A display without a pin gives an empty text here, which is no UUID and so leads to the
    // active profile.
    const std::optional<QUuid> pinned
        = pinnedProfile(configuration.desktopOptions().displayProfiles.value(*display));
    if (!pinned) {
        return active;
    }
    for (qsizetype i = 0; i < configuration.profiles.size(); ++i) {
        if (configuration.profiles.at(i).id == *pinned) {
            return static_cast<int>(i);
        }
    }
    // The pin names a profile that is not in the list.
    return active;
}

QList<DockWidget> displayedWidgets(const DockConfiguration &configuration,
                                   const std::optional<QString> &display)
{
    // value() yields an empty profile for an index out of range, so a configuration without
    // profiles shows no widgets instead of failing.
    QList<DockWidget> widgets = configuration.profiles.value(profileIndex(configuration, display)).widgets;
    if (!configuration.desktopOptions().showPinnedWindows) {
        widgets.removeIf(
            [](const DockWidget &widget) { return widget.kind == QLatin1String("pinnedWindow"); });
    }
    return widgets;
}

bool isPinned(const DockConfiguration &configuration, const QString &display)
{
    return configuration.desktopOptions().displayProfiles.contains(display);
}

DockConfiguration pinDisplay(const DockConfiguration &configuration, const QString &display,
                             const std::optional<QUuid> &profile)
{
    DockConfiguration changed = configuration;
    DesktopOptions options = changed.desktopOptions();
    // Pinning replaces an earlier pin of the same display; no profile means unpin.
    if (profile) {
        options.displayProfiles.insert(display, JsonReader::uuidText(*profile));
    } else {
        options.displayProfiles.remove(display);
    }
    changed.setDesktopOptions(options);
    return changed;
}

DockConfiguration select(const DockConfiguration &configuration, const QUuid &profile)
{
    DockConfiguration changed = configuration;
    // An id that matches no profile stays here until validate() replaces it with the first
    // profile's.
    changed.activeProfileID = profile;
    return changed;
}

int holderIndex(const DockConfiguration &configuration, const std::optional<QString> &display,
                const QUuid &widget)
{
    const int shown = profileIndex(configuration, display);
    const auto holds = [&](int index) {
        const QList<DockWidget> &widgets = configuration.profiles.value(index).widgets;
        return std::any_of(widgets.cbegin(), widgets.cend(),
                           [&](const DockWidget &candidate) { return candidate.id == widget; });
    };
    // When neither profile holds the widget the display's index is returned, so the result does
    // not prove the widget is there. With the display on profile 2 and profile 0 active, a widget
    // found just in 0 gives 0, and one found in neither gives 2.
    if (holds(shown) || !holds(configuration.activeIndex())) {
        return shown;
    }
    return configuration.activeIndex();
}

std::optional<DockConfiguration> create(const DockConfiguration &configuration, const QString &name,
                                        bool duplicate)
{
    if (configuration.profiles.size() >= DockConfiguration::maximumProfiles) {
        return std::nullopt;
    }
    DockProfile created;
    // A blank name could never be saved; any other is kept as typed.
    created.name = name.trimmed().isEmpty() ? QStringLiteral("New Profile") : name;
    if (duplicate) {
        // Credentials are kept per widget id, so the copies start without any.
        created.widgets = configuration.profiles.value(configuration.activeIndex()).widgets;
        for (DockWidget &widget : created.widgets) {
            // Validation rejects a widget id used twice, even in different profiles, so a copy
            // that kept its ids could not be saved.
            widget.id = QUuid::createUuid();
        }
    }
    const auto taken = [&](const QUuid &id) {
        return std::any_of(configuration.profiles.cbegin(), configuration.profiles.cend(),
                           [&](const DockProfile &existing) { return existing.id == id; });
    };
    // Draws again on a clash, since a repeated profile id fails validation.
    do {
        created.id = QUuid::createUuid();
    } while (taken(created.id));

    DockConfiguration changed = configuration;
    changed.profiles.append(created);
    changed.activeProfileID = created.id;
    return changed;
}

std::optional<DockConfiguration> remove(const DockConfiguration &configuration, const QUuid &profile)
{
    if (configuration.profiles.size() < 2) {
        return std::nullopt;
    }
    DockConfiguration changed = configuration;
    changed.profiles.removeIf([&](const DockProfile &candidate) { return candidate.id == profile; });
    // Only a configuration that repeats one profile id can lose every profile here; keep it whole.
    if (changed.profiles.isEmpty()) {
        return std::nullopt;
    }
    // Done after the removal, so first() cannot be the removed profile: with A, B and C and B
    // active, removing B activates A.
    if (changed.activeProfileID == profile) {
        changed.activeProfileID = changed.profiles.first().id;
    }
    const QString text = JsonReader::uuidText(profile);
    DesktopOptions options = changed.desktopOptions();
    const qsizetype pins = options.displayProfiles.removeIf([&](auto pin) { return pin.value() == text; });
    // Storing the options without need would give a configuration that has none a set of defaults.
    if (pins > 0) {
        changed.setDesktopOptions(options);
    }
    return changed;
}

} // namespace ProfileOperations
