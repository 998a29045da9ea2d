/*
 * Reads and changes the dock profiles in the store's configuration: which one is active, adding,
 * deleting, and the pins that give a display its own profile. Each change copies m_config, edits
 * the copy and moves it into setConfig, so a later step starts again from m_config and not from
 * the moved copy. Pins are kept in the desktop options as a map from display to the profile's id
 * text; profileIndex reads them back and falls back to the active profile.
 */
#include "model/JsonReader.h"
#include "store/AppStore.h"

#include <algorithm>

namespace {

constexpr qsizetype maximumProfiles = 20;

// A pin names a profile only in the hyphenated UUID form, digits in either case.
std::optional<QUuid> pinnedProfile(const QString &text)
{
    const QUuid id = QUuid::fromString(text);
    // The parser also takes other spellings, such as an id in braces, and gives a null id for text
    // it cannot read. Turning the id back into text and comparing lets only the one form through.
    if (JsonReader::uuidText(id) != text.toUpper()) {
        return std::nullopt;
    }
    return id;
}

} // namespace

DockProfile AppStore::profile() const
{
    return m_config.profiles.value(m_config.activeIndex());
}

void AppStore::selectProfile(const QUuid &profile)
{
    // The id is not looked up: an unknown one leaves the first profile active.
    DockConfiguration configuration = m_config;
    configuration.activeProfileID = profile;
    setConfig(std::move(configuration));
    refreshAll();
}

void AppStore::selectProfile(const QUuid &profile, const std::optional<QString> &display)
{
    // A display that already has a pin gets a new pin, and the active profile stays as it is.
    // Otherwise the call is a plain selection.
    if (!display || !isPinned(*display)) {
        selectProfile(profile);
        return;
    }
    DockConfiguration configuration = m_config;
    DesktopOptions options = configuration.desktopOptions();
    options.displayProfiles.insert(*display, JsonReader::uuidText(profile));
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    refreshAll();
}

void AppStore::newProfile(const QString &name, bool duplicate)
{
    if (m_config.profiles.size() >= maximumProfiles) {
        return;
    }

    DockProfile created;
    created.name = name.isEmpty() ? QStringLiteral("New Profile") : name;
    if (created.name.trimmed().isEmpty()) {
        // A name of spaces alone could never be saved.
        setError(QStringLiteral("Invalid profile name or too many widgets."));
        return;
    }
    if (duplicate) {
        // Credentials are kept per widget id, so the copies start without any.
        created.widgets = widgets();
        for (DockWidget &widget : created.widgets) {
            widget.id = QUuid::createUuid();
        }
    }
    created.id = QUuid::createUuid();
    // Looks only at the stored profiles, since the new one is not appended yet. A clash draws one
    // new id.
    const auto taken = [&](const QUuid &id) {
        return std::any_of(m_config.profiles.cbegin(), m_config.profiles.cend(),
                           [&](const DockProfile &existing) { return existing.id == id; });
    };
    if (taken(created.id)) {
        created.id = QUuid::createUuid();
    }

    DockConfiguration configuration = m_config;
    configuration.profiles.append(created);
    setConfig(std::move(configuration));

    // The selection is a second change, built on what the first setConfig left in m_config.
    configuration = m_config;
    configuration.activeProfileID = created.id;
    setConfig(std::move(configuration));
}

void AppStore::deleteProfile(const QUuid &profile)
{
    // The last profile cannot be deleted.
    if (m_config.profiles.size() < 2) {
        return;
    }

    DockConfiguration configuration = m_config;
    configuration.profiles.removeIf([&](const DockProfile &candidate) { return candidate.id == profile; });
    // Only a configuration that repeats one profile id can lose every profile here; keep it whole.
    if (configuration.profiles.isEmpty()) {
        return;
    }
    setConfig(std::move(configuration));

    // Otherwise the active id would go on naming the deleted profile.
    if (m_config.activeProfileID == profile) {
        configuration = m_config;
        configuration.activeProfileID = configuration.profiles.first().id;
        setConfig(std::move(configuration));
    }

    const QString text = JsonReader::uuidText(profile);
    // The loop walks its own copy of the pins, because each setConfig below replaces the map in
    // m_config.
    const QMap<QString, QString> pins = m_config.desktopOptions().displayProfiles;
    for (auto pin = pins.cbegin(); pin != pins.cend(); ++pin) {
        if (pin.value() != text) {
            continue;
        }
        configuration = m_config;
        DesktopOptions options = configuration.desktopOptions();
        options.displayProfiles.remove(pin.key());
        configuration.setDesktopOptions(options);
        setConfig(std::move(configuration));
    }
}

// Missing display, missing pin, malformed pin text and a pin to a deleted profile all give the
// active index.
int AppStore::profileIndex(const std::optional<QString> &display) const
{
    const int active = m_config.activeIndex();
    if (!display) {
        return active;
    }
    // A pin counts only while it names an existing profile.
    const std::optional<QUuid> pinned
        = pinnedProfile(m_config.desktopOptions().displayProfiles.value(*display));
    if (!pinned) {
        return active;
    }
    for (qsizetype i = 0; i < m_config.profiles.size(); ++i) {
        if (m_config.profiles.at(i).id == *pinned) {
            return static_cast<int>(i);
        }
    }
    return active;
}
