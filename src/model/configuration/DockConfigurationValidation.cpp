/*
 * Checks a configuration in place and repairs what has a nearest allowed value. Identities, counts
 * and widgets come first, then numbers, desktop options, saved positions, the active profile and
 * list lengths; the first rule that cannot be mended throws DomainError. Later steps lean on
 * earlier ones, such as the profile list not being empty. The widget check and the single-option
 * query share one table of key roles, so both judge a key and value alike.
 */
#include "model/catalog/Catalog.h"
#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/WidgetOption.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

const char *const refusedOptionKeys[] = { "token", "apiKey", "password", "secret" };

const char *const numericOptionKeys[] = {
    "minutes",         "goal",     "deadline",     "remaining",         "elapsed",
    "started",         "glasses",  "shortBreak",   "longBreak",         "sessions",
    "cycleLength",     "interval", "lastReminder", "wallpaperInterval", "lastWallpaperChange",
    "standingMinutes",
};

// Accepts finite numbers from 0 up to, but not including, 1e12; text that does not parse fails
// too.
bool isValidNumericOption(const QString &text)
{
    const std::optional<double> value = parseLocaleFreeNumber(text);
    return value && std::isfinite(*value) && *value >= 0 && *value < 1e12;
}

// What validation makes of an option key: refused, numeric (its place in the list) or neither.
// Looked up once per option a widget has, rather than once per listed key.
const QHash<QString, int> &optionKeyRoles()
{
    // Built on the first call and shared afterwards. Refused keys get -1 and numeric keys their
    // list position, 0 to 15, so the sign alone tells the two apart.
    static const QHash<QString, int> roles = [] {
        QHash<QString, int> result;
        for (const char *key : refusedOptionKeys) {
            result.insert(QString::fromLatin1(key), -1);
        }
        for (int i = 0; i < int(std::size(numericOptionKeys)); ++i) {
            result.insert(QString::fromLatin1(numericOptionKeys[i]), i);
        }
        return result;
    }();
    return roles;
}

// validate() passes the same widgetIDs set for all profiles, so an id may occur once in the whole
// configuration, not once per profile.
void checkWidget(const DockWidget &widget, QSet<QUuid> &widgetIDs)
{
    if (widgetIDs.contains(widget.id) || !Catalog::contains(widget.kind)) {
        throw DomainError::invalid(QStringLiteral("Invalid widget identity or type: ") + widget.kind);
    }
    widgetIDs.insert(widget.id);
    const QHash<QString, int> &roles = optionKeyRoles();
    bool refused = false;
    // The first bad numeric key in list order is the one reported.
    int firstBadNumeric = int(std::size(numericOptionKeys));
    // The map yields keys in sorted order, not list order, so the scan keeps the lowest position
    // seen, starting from 16 for none. With bad values for glasses (6) and minutes (0), glasses
    // sets 6 first, then minutes lowers it to 0 and is reported. An empty value passes.
    for (auto it = widget.options.cbegin(); it != widget.options.cend(); ++it) {
        const auto role = roles.constFind(it.key());
        if (role == roles.cend()) {
            continue;
        }
        if (*role < 0) {
            refused = true;
        } else if (*role < firstBadNumeric && !it.value().isEmpty() && !isValidNumericOption(it.value())) {
            firstBadNumeric = *role;
        }
    }
    // Decided after the loop, so a refused key is reported ahead of a bad number wherever the two
    // sit in the map.
    if (refused) {
        throw DomainError::invalid(QStringLiteral("Credentials belong in the keyring, not configuration."));
    }
    if (firstBadNumeric < int(std::size(numericOptionKeys))) {
        throw DomainError::invalid(QStringLiteral("Invalid numeric value for %1.")
                                       .arg(QLatin1String(numericOptionKeys[firstBadNumeric])));
    }
}

double clamped(double value, double low, double high)
{
    return std::clamp(value, low, high);
}

} // namespace

// Works on the object itself, so repairs made before a throw remain: with scale 2.0 and an invalid
// saved position, scale is already 1.6 when the exception leaves. A caller that must keep its
// value passes a copy, as Persistence::encode() does.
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

    // A note with text of its own became a scratch note. Only such widgets are written to, so
    // the lists stay shared with the caller's copy otherwise.
    for (qsizetype p = 0; p < profiles.size(); ++p) {
        for (qsizetype w = 0; w < profiles.at(p).widgets.size(); ++w) {
            const DockWidget &widget = profiles.at(p).widgets.at(w);
            // The text option itself stays in place, and text of blanks alone also counts as text.
            if (widget.kind == QLatin1String("notesLatest")
                && !widget.options.value(WidgetOption::text).isEmpty()) {
                profiles[p].widgets[w].kind = QStringLiteral("scratchNote");
            }
        }
    }

    // Has to come before the clamping: NaN compares false with both bounds, so std::clamp would
    // hand it back unchanged.
    if (!std::isfinite(scale) || !std::isfinite(spacing) || !std::isfinite(edgeGap)) {
        throw DomainError::invalid(QStringLiteral("Invalid display dimensions."));
    }
    scale = clamped(scale, minimumScale, maximumScale);
    spacing = clamped(spacing, 0, maximumSpacing);
    edgeGap = clamped(edgeGap, 0, 180);

    // Starts from the defaults when the configuration has no desktop options; the assignment to
    // desktop below then means a validated configuration has them set.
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
        // A saved position is a pair of finite numbers below ten million in magnitude. Anything
        // else, an empty list included, is an error rather than a repair.
        const bool valid = origin.size() == 2 && std::all_of(origin.begin(), origin.end(), [](double n) {
                               return std::isfinite(n) && std::fabs(n) < 10'000'000;
                           });
        if (!valid) {
            throw DomainError::invalid(QStringLiteral("Invalid saved dock position."));
        }
    }

    // first() relies on the check at the top that rejects an empty profile list.
    if (!activeProfileID || !profileIDs.contains(*activeProfileID)) {
        activeProfileID = profiles.first().id;
    }

    // Cuts from the end: of 35 entries the first 30 stay.
    if (clipboard.size() > maximumClipboard) {
        clipboard.resize(maximumClipboard);
    }
    if (shelf.size() > maximumShelf) {
        shelf.resize(maximumShelf);
    }
}

// An unlisted key passes with any value, a refused key fails even when empty, and a numeric key
// passes when empty or in range: minutes with "" passes, with "-5" it fails.
bool DockConfiguration::optionPassesValidation(const QString &key, const QString &value)
{
    const auto role = optionKeyRoles().constFind(key);
    if (role == optionKeyRoles().cend()) {
        return true;
    }
    return *role >= 0 && (value.isEmpty() || isValidNumericOption(value));
}

DockWidget DockConfiguration::validateWidget(const DockWidget &widget)
{
    // The default configuration supplies valid values for the rest, and validate() replaces its
    // active id if that no longer matches. Since the widget stands alone here, an id clash with
    // widgets elsewhere goes unnoticed.
    DockConfiguration configuration;
    configuration.profiles = { DockProfile { QUuid::createUuid(), QStringLiteral("Widget"), { widget } } };
    configuration.validate();
    return configuration.profiles.first().widgets.first();
}
