/*
 * Carries the options between memory and JSON. fromJson() starts from a default value and
 * overwrites it key by key through readInto(), toJson() builds the object in memory, and
 * writeJson() sends the same members to a stream. Each of the three has its own list of keys, so a
 * new option must be added to all of them under the same spelling, or it is lost between saving
 * and loading.
 */
#include "model/configuration/DesktopOptions.h"

#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"

#include <QJsonArray>

namespace {

// Reads one optional key into its field; the field keeps its default when the key is
// absent or null.
template<typename T, typename Reader>
void readInto(const QJsonObject &object, const char *key, T &field, Reader reader)
{
    // The reader gets the key's name along with the value; readRules() hands it on to the
    // JsonReader calls.
    const QString name = QString::fromLatin1(key);
    if (const auto value = JsonReader::optional(object, name)) {
        // Assigned only once the reader has returned: a reader that throws leaves the field
        // untouched and ends the whole read.
        field = reader(*value, name);
    }
}

// Copies a string map into a JSON object, one member for each entry. An empty map gives an empty
// object, not a missing key.
QJsonObject mapObject(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    return object;
}

// Takes a value and a key as readInto() expects of a reader, so the rules are read like any other
// field. The order of the array is kept. Nothing is caught here, so one rule that can't be read
// fails the whole options object instead of being dropped from the list.
QList<ProfileRule> readRules(const QJsonValue &value, const QString &key)
{
    QList<ProfileRule> rules;
    for (const QJsonValue &item : JsonReader::array(value, key)) {
        rules.append(ProfileRule::fromJson(JsonReader::object(item, key)));
    }
    return rules;
}

} // namespace

// Reading {"triggerSize": 5} gives a triggerSize of 5 and leaves revealShowDelay at 0.12. Keys not
// named here are passed over, so they are gone once the options are written again. Numbers and
// choices kept as text, such as runningAppsPlacement, are stored as the reader returns them, with
// no check of range or spelling at this level.
DesktopOptions DesktopOptions::fromJson(const QJsonObject &object)
{
    using namespace JsonReader;
    DesktopOptions o;
    // A reader passed by name can't be an overloaded function, because readInto() deduces its type
    // from the argument.
    readInto(object, "hideDuringFullscreen", o.hideDuringFullscreen, boolean);
    readInto(object, "windowPreviews", o.windowPreviews, boolean);
    readInto(object, "reserveSpace", o.reserveSpace, boolean);
    readInto(object, "revealShowDelay", o.revealShowDelay, number);
    readInto(object, "revealHideDelay", o.revealHideDelay, number);
    readInto(object, "triggerSize", o.triggerSize, number);
    readInto(object, "attachedDisplays", o.attachedDisplays, strings);
    readInto(object, "displayNames", o.displayNames, stringMap);
    readInto(object, "runningAppsPlacement", o.runningAppsPlacement, string);
    readInto(object, "showPinnedWindows", o.showPinnedWindows, boolean);
    readInto(object, "profileSwitcherOnHover", o.profileSwitcherOnHover, boolean);
    readInto(object, "profileSwipe", o.profileSwipe, boolean);
    readInto(object, "showMenuBarIcon", o.showMenuBarIcon, boolean);
    readInto(object, "reduceTransparency", o.reduceTransparency, boolean);
    readInto(object, "hideFromScreenCapture", o.hideFromScreenCapture, boolean);
    readInto(object, "classicMenu", o.classicMenu, boolean);
    readInto(object, "appIconStyle", o.appIconStyle, string);
    readInto(object, "customAppIcons", o.customAppIcons, stringMap);
    readInto(object, "profileRules", o.profileRules, readRules);
    readInto(object, "displayProfiles", o.displayProfiles, stringMap);
    readInto(object, "backgroundImage", o.backgroundImage, string);
    readInto(object, "backgroundBlur", o.backgroundBlur, number);
    readInto(object, "backgroundDim", o.backgroundDim, number);
    readInto(object, "commandBarEnabled", o.commandBarEnabled, boolean);
    // Key and modifiers fall back separately: a file with only commandBarKey pairs it with the
    // default modifiers, 6144 (Control 4096 + Option 2048).
    readInto(object, "commandBarKey", o.commandBarKey, unsigned32);
    readInto(object, "commandBarModifiers", o.commandBarModifiers, unsigned32);
    readInto(object, "dockShortcutEnabled", o.dockShortcutEnabled, boolean);
    readInto(object, "profileShortcutEnabled", o.profileShortcutEnabled, boolean);
    readInto(object, "shortcutKey", o.shortcutKey, unsigned32);
    readInto(object, "shortcutModifiers", o.shortcutModifiers, unsigned32);
    readInto(object, "profileModifiers", o.profileModifiers, unsigned32);
    return o;
}

// Writes fields that still hold their defaults too. A saved file therefore keeps the values it was
// saved with, and a default changed later in the header reaches only files that lack the key.
QJsonObject DesktopOptions::toJson() const
{
    // Filled beforehand because the initializer list below takes finished values. Without rules
    // the key is still written, as an empty array.
    QJsonArray rules;
    for (const ProfileRule &rule : profileRules) {
        rules.append(rule.toJson());
    }
    // The casts on the key and modifier fields are needed: QJsonValue has no constructor for
    // quint32, and the choice between its bool, int, qint64 and double ones would be ambiguous. A
    // qint64 holds the whole quint32 range unchanged.
    return QJsonObject {
        { QStringLiteral("hideDuringFullscreen"), hideDuringFullscreen },
        { QStringLiteral("windowPreviews"), windowPreviews },
        { QStringLiteral("reserveSpace"), reserveSpace },
        { QStringLiteral("revealShowDelay"), revealShowDelay },
        { QStringLiteral("revealHideDelay"), revealHideDelay },
        { QStringLiteral("triggerSize"), triggerSize },
        { QStringLiteral("attachedDisplays"), QJsonArray::fromStringList(attachedDisplays) },
        { QStringLiteral("displayNames"), mapObject(displayNames) },
        { QStringLiteral("runningAppsPlacement"), runningAppsPlacement },
        { QStringLiteral("showPinnedWindows"), showPinnedWindows },
        { QStringLiteral("profileSwitcherOnHover"), profileSwitcherOnHover },
        { QStringLiteral("profileSwipe"), profileSwipe },
        { QStringLiteral("showMenuBarIcon"), showMenuBarIcon },
        { QStringLiteral("reduceTransparency"), reduceTransparency },
        { QStringLiteral("hideFromScreenCapture"), hideFromScreenCapture },
        { QStringLiteral("classicMenu"), classicMenu },
        { QStringLiteral("appIconStyle"), appIconStyle },
        { QStringLiteral("customAppIcons"), mapObject(customAppIcons) },
        { QStringLiteral("profileRules"), rules },
        { QStringLiteral("displayProfiles"), mapObject(displayProfiles) },
        { QStringLiteral("backgroundImage"), backgroundImage },
        { QStringLiteral("backgroundBlur"), backgroundBlur },
        { QStringLiteral("backgroundDim"), backgroundDim },
        { QStringLiteral("commandBarEnabled"), commandBarEnabled },
        { QStringLiteral("commandBarKey"), static_cast<qint64>(commandBarKey) },
        { QStringLiteral("commandBarModifiers"), static_cast<qint64>(commandBarModifiers) },
        { QStringLiteral("dockShortcutEnabled"), dockShortcutEnabled },
        { QStringLiteral("profileShortcutEnabled"), profileShortcutEnabled },
        { QStringLiteral("shortcutKey"), static_cast<qint64>(shortcutKey) },
        { QStringLiteral("shortcutModifiers"), static_cast<qint64>(shortcutModifiers) },
        { QStringLiteral("profileModifiers"), static_cast<qint64>(profileModifiers) },
    };
}

// Must stay in step with toJson(): the same keys with the same values, but without building a
// QJsonObject first.
void DesktopOptions::writeJson(JsonWriter::Stream &out) const
{
    // Pairs each key with a function that writes its value. The functions refer to this object and
    // to the stream and copy no option, so the list must not outlive the call, and the options
    // must not change before out.object() returns.
    JsonWriter::Members members {
        { u"hideDuringFullscreen", [&] { out.boolean(hideDuringFullscreen); } },
        { u"windowPreviews", [&] { out.boolean(windowPreviews); } },
        { u"reserveSpace", [&] { out.boolean(reserveSpace); } },
        { u"revealShowDelay", [&] { out.number(revealShowDelay); } },
        { u"revealHideDelay", [&] { out.number(revealHideDelay); } },
        { u"triggerSize", [&] { out.number(triggerSize); } },
        { u"attachedDisplays", [&] { out.strings(attachedDisplays); } },
        { u"displayNames", [&] { out.stringMap(displayNames); } },
        { u"runningAppsPlacement", [&] { out.string(runningAppsPlacement); } },
        { u"showPinnedWindows", [&] { out.boolean(showPinnedWindows); } },
        { u"profileSwitcherOnHover", [&] { out.boolean(profileSwitcherOnHover); } },
        { u"profileSwipe", [&] { out.boolean(profileSwipe); } },
        { u"showMenuBarIcon", [&] { out.boolean(showMenuBarIcon); } },
        { u"reduceTransparency", [&] { out.boolean(reduceTransparency); } },
        { u"hideFromScreenCapture", [&] { out.boolean(hideFromScreenCapture); } },
        { u"classicMenu", [&] { out.boolean(classicMenu); } },
        { u"appIconStyle", [&] { out.string(appIconStyle); } },
        { u"customAppIcons", [&] { out.stringMap(customAppIcons); } },
        { u"profileRules",
          [&] { out.array(profileRules, [&out](const ProfileRule &rule) { rule.writeJson(out); }); } },
        { u"displayProfiles", [&] { out.stringMap(displayProfiles); } },
        { u"backgroundImage", [&] { out.string(backgroundImage); } },
        { u"backgroundBlur", [&] { out.number(backgroundBlur); } },
        { u"backgroundDim", [&] { out.number(backgroundDim); } },
        { u"commandBarEnabled", [&] { out.boolean(commandBarEnabled); } },
        { u"commandBarKey", [&] { out.integer(commandBarKey); } },
        { u"commandBarModifiers", [&] { out.integer(commandBarModifiers); } },
        { u"dockShortcutEnabled", [&] { out.boolean(dockShortcutEnabled); } },
        { u"profileShortcutEnabled", [&] { out.boolean(profileShortcutEnabled); } },
        { u"shortcutKey", [&] { out.integer(shortcutKey); } },
        { u"shortcutModifiers", [&] { out.integer(shortcutModifiers); } },
        { u"profileModifiers", [&] { out.integer(profileModifiers); } },
    };
    // Up to this call the list holds only functions; the values are read and written from here.
    out.object(members);
}
