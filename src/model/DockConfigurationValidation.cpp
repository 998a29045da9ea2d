/*
 * Checks a dock configuration and repairs what can be repaired. Bad identities, unknown widget
 * kinds, bad option values and non-finite numbers are refused with a DomainError at the first
 * failure, while out-of-range sizes, a stale active profile and overlong lists are corrected in
 * place. The profile and widget refusals come before the first change, but later ones do not, so a
 * throw can leave earlier corrections applied. A single widget takes the same path inside a
 * temporary configuration.
 */
#include "model/Catalog.h"
#include "model/DockConfiguration.h"
#include "model/DomainError.h"
#include "model/LocaleFreeNumber.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// The mere presence of one of these keys is refused, even with an empty value.
const char *const refusedOptionKeys[] = { "token", "apiKey", "password", "secret" };

const char *const numericOptionKeys[] = {
    "minutes",         "goal",     "deadline",     "remaining",         "elapsed",
    "started",         "glasses",  "shortBreak",   "longBreak",         "sessions",
    "cycleLength",     "interval", "lastReminder", "wallpaperInterval", "lastWallpaperChange",
    "standingMinutes",
};

// Accepts 0 up to but not including 1e12; text that does not parse fails, as does a negative
// number.
bool isValidNumericOption(const QString &text)
{
    const std::optional<double> value = parseLocaleFreeNumber(text);
    return value && std::isfinite(*value) && *value >= 0 && *value < 1e12;
}

// The caller passes one set for all profiles, so a widget id may occur once in the whole
// configuration, not once per profile.
void checkWidget(const DockWidget &widget, QSet<QUuid> &widgetIDs)
{
    if (widgetIDs.contains(widget.id) || !Catalog::contains(widget.kind)) {
        throw DomainError::invalid(QStringLiteral("Invalid widget identity or type: ") + widget.kind);
    }
    widgetIDs.insert(widget.id);
    for (const char *key : refusedOptionKeys) {
        if (widget.options.contains(QLatin1String(key))) {
            throw DomainError::invalid(QStringLiteral("Credentials belong in Keychain, not configuration."));
        }
    }
    for (const char *key : numericOptionKeys) {
        // A missing key yields an empty string and passes, so these options may be left out.
        const QString value = widget.options.value(QLatin1String(key));
        if (!value.isEmpty() && !isValidNumericOption(value)) {
            throw DomainError::invalid(
                QStringLiteral("Invalid numeric value for %1.").arg(QLatin1String(key)));
        }
    }
}

// Callers must rule out NaN first: it compares false with both bounds, so std::clamp would hand it
// back unchanged.
double clamped(double value, double low, double high)
{
    return std::clamp(value, low, high);
}

} // namespace

void DockConfiguration::validate()
{
    if (schema != 1 || profiles.isEmpty() || profiles.size() > maximumProfiles) {
        throw DomainError::invalid(QStringLiteral("Unsupported configuration or invalid profile count."));
    }

    QSet<QUuid> profileIDs;
    for (const DockProfile &profile : std::as_const(profiles)) {
        if (profileIDs.contains(profile.id)) {
            throw DomainError::invalid(QStringLiteral("Duplicate profile identities."));
        }
        profileIDs.insert(profile.id);
    }

    QSet<QUuid> widgetIDs;
    for (const DockProfile &profile : std::as_const(profiles)) {
        if (profile.name.trimmed().isEmpty() || profile.widgets.size() > maximumWidgets) {
            throw DomainError::invalid(QStringLiteral("Invalid profile name or too many widgets."));
        }
        for (const DockWidget &widget : profile.widgets) {
            checkWidget(widget, widgetIDs);
        }
    }

    // A note with text of its own became a scratch note.
    for (DockProfile &profile : profiles) {
        for (DockWidget &widget : profile.widgets) {
            if (widget.kind == QLatin1String("notesLatest")
                && !widget.options.value(QStringLiteral("text")).isEmpty()) {
                widget.kind = QStringLiteral("scratchNote");
            }
        }
    }

    if (!std::isfinite(scale) || !std::isfinite(spacing) || !std::isfinite(edgeGap)) {
        throw DomainError::invalid(QStringLiteral("Invalid display dimensions."));
    }
    scale = clamped(scale, 0.5, 1.6);
    spacing = clamped(spacing, 0, 24);
    edgeGap = clamped(edgeGap, 0, 180);

    // Works on a local copy, stored only once its values have passed the check and been clamped.
    DesktopOptions options = desktopOptions();
    if (!std::isfinite(options.revealShowDelay) || !std::isfinite(options.revealHideDelay)
        || !std::isfinite(options.triggerSize)) {
        throw DomainError::invalid(QStringLiteral("Invalid edge reveal timing."));
    }
    options.revealShowDelay = clamped(options.revealShowDelay, 0, 3);
    options.revealHideDelay = clamped(options.revealHideDelay, 0, 5);
    options.triggerSize = clamped(options.triggerSize, 1, 30);
    desktop = options;

    for (const QList<double> &origin : std::as_const(floatingPositions)) {
        const bool valid = origin.size() == 2 && std::all_of(origin.begin(), origin.end(), [](double n) {
                               return std::isfinite(n) && std::fabs(n) < 10'000'000;
                           });
        if (!valid) {
            throw DomainError::invalid(QStringLiteral("Invalid saved dock position."));
        }
    }

    // An active id that is unset or names no profile falls back to the first one, which exists
    // because an empty list was refused above.
    if (!activeProfileID || !profileIDs.contains(*activeProfileID)) {
        activeProfileID = profiles.first().id;
    }

    // Cuts from the end, so the leading entries stay.
    if (clipboard.size() > maximumClipboard) {
        clipboard.resize(maximumClipboard);
    }
    if (shelf.size() > maximumShelf) {
        shelf.resize(maximumShelf);
    }
}

// The id is compared with no other widget's, since the set of seen ids starts empty. The result
// can differ from the argument: a "notesLatest" widget with text comes back as "scratchNote".
DockWidget DockConfiguration::validateWidget(const DockWidget &widget)
{
    DockConfiguration configuration;
    configuration.profiles = { DockProfile { QUuid::createUuid(), QStringLiteral("Widget"), { widget } } };
    configuration.validate();
    return configuration.profiles.first().widgets.first();
}
