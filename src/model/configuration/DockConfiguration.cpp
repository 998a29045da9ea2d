/*
 * Creates, reads and writes the whole dock configuration, and answers questions that need a
 * fallback, such as which profile is active. fromJson() parses the bytes and passes the object to
 * fromJsonObject(), which throws when a value can't be used. toJson() and writeJson() produce the
 * same members, one in memory and one into a stream. Profiles, to-dos and desktop options read and
 * write themselves. The key lists of reader and writers are kept by hand, so a new field belongs
 * in all three.
 */
#include "model/configuration/DockConfiguration.h"

#include "model/common/DisplayText.h"
#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"
#include "model/common/UserLocale.h"

#include <QJsonArray>
#include <QLocale>

// A new configuration has one initial profile and takes its Fahrenheit flag from the user's
// locale.
DockConfiguration::DockConfiguration()
    : profiles { DockProfile::initial() }
    , fahrenheit(localeUsesUSMeasurement())
{
}

// Only the US system counts. With LC_ALL unset, LC_MEASUREMENT=en_US.UTF-8 gives true even beside
// LANG=de_DE.UTF-8, while en_GB, which Qt files under the UK system, gives false.
bool DockConfiguration::localeUsesUSMeasurement()
{
    return UserLocale::of(UserLocale::Category::measurement).measurementSystem() == QLocale::ImperialUSSystem;
}

// The reference points into `desktop` when that is set, so it must not be kept past a change to
// this configuration or its end.
const DesktopOptions &DockConfiguration::desktopOptions() const
{
    // Read many times a second by a shown dock: a look, not a copy of every list it holds.
    static const DesktopOptions defaults;
    // Asking for the options doesn't create them: `desktop` stays unset, and the writers still
    // leave its key out.
    return desktop ? *desktop : defaults;
}

// With three profiles and the ID of the last, the result is 2. An unset ID, or one that no profile
// has, gives 0, and of two profiles with the same ID the first wins. An empty list also gives 0,
// so check that there is a profile before using the result as an index.
int DockConfiguration::activeIndex() const
{
    if (!activeProfileID) {
        return 0;
    }
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (profiles.at(i).id == *activeProfileID) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// temperatureUnit decides when it holds one of three known words; unset or any other text leaves
// the choice to the `fahrenheit` flag. So "celsius" gives false even with the flag set, and an
// unset unit with the flag set gives true.
bool DockConfiguration::weatherUsesFahrenheit() const
{
    // An unset optional compares unequal to any text, so no separate check is needed. "auto" asks
    // the locale on each call, whereas `fahrenheit` keeps the answer it was given at construction
    // or by the file.
    if (temperatureUnit == QLatin1String("auto")) {
        return localeUsesUSMeasurement();
    }
    if (temperatureUnit == QLatin1String("celsius")) {
        return false;
    }
    if (temperatureUnit == QLatin1String("fahrenheit")) {
        return true;
    }
    return fahrenheit;
}

DockConfiguration DockConfiguration::fromJson(const QByteArray &bytes)
{
    return fromJsonObject(JsonReader::parseObject(bytes));
}

// Fills a local value and returns it only at the end, so a failure part way throws and never hands
// out a half-read configuration.
DockConfiguration DockConfiguration::fromJsonObject(const QJsonObject &o)
{
    using namespace JsonReader;
    // `req` is for keys a file must have, `opt` for those it may lack, and `name` gives the reader
    // the key it is reading.
    const auto req = [&o](const char *key) { return required(o, QString::fromLatin1(key)); };
    const auto opt = [&o](const char *key) { return JsonReader::optional(o, QString::fromLatin1(key)); };
    const auto name = [](const char *key) { return QString::fromLatin1(key); };

    // The Empty tag bypasses the default constructor, whose initial profile would otherwise stay
    // in front of the profiles appended below.
    DockConfiguration c { Empty {} };
    c.schema = integer(req("schema"), name("schema"));
    // The order in the file becomes the order that activeIndex() counts by.
    for (const QJsonValue &profile : array(req("profiles"), name("profiles"))) {
        c.profiles.append(DockProfile::fromJson(object(profile, name("profiles"))));
    }
    // Not compared with the profiles just read; activeIndex() copes with an ID that matches none.
    if (const auto value = opt("activeProfileID")) {
        c.activeProfileID = uuid(*value, name("activeProfileID"));
    }
    c.onboardingComplete = boolean(req("onboardingComplete"), name("onboardingComplete"));
    c.scale = number(req("scale"), name("scale"));
    c.spacing = number(req("spacing"), name("spacing"));
    c.style = string(req("style"), name("style"));
    c.tiles = boolean(req("tiles"), name("tiles"));
    // Absent stays distinct from false: the optional remains unset, and the writers then omit the
    // key again.
    if (const auto value = opt("tileBorders")) {
        c.tileBorders = boolean(*value, name("tileBorders"));
    }
    c.monochrome = boolean(req("monochrome"), name("monochrome"));
    c.appAppearance = string(req("appAppearance"), name("appAppearance"));
    c.overflow = string(req("overflow"), name("overflow"));
    const QString layoutName = string(req("layout"), name("layout"));
    // The layout is an enum, unlike choices such as style and position that are kept as text. A
    // name it doesn't know can't be carried along, so it ends the read.
    const std::optional<DockLayout> layout = dockLayoutFromString(layoutName);
    if (!layout) {
        throw DecodingError(QStringLiteral("%1 is not a dock layout.").arg(DisplayText::quoted(layoutName)));
    }
    c.layout = *layout;
    c.position = string(req("position"), name("position"));
    c.alignment = string(req("alignment"), name("alignment"));
    c.edgeGap = number(req("edgeGap"), name("edgeGap"));
    c.display = string(req("display"), name("display"));
    // Keys are free and the length of each list isn't checked here: {"a": [10, 20]} becomes an
    // entry "a" holding 10 and 20.
    const QJsonObject positions = object(req("floatingPositions"), name("floatingPositions"));
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        QList<double> numbers;
        for (const QJsonValue &n : array(it.value(), name("floatingPositions"))) {
            numbers.append(number(n, name("floatingPositions")));
        }
        c.floatingPositions.insert(it.key(), numbers);
    }
    c.liveApps = boolean(req("liveApps"), name("liveApps"));
    c.foldersInFinder = boolean(req("foldersInFinder"), name("foldersInFinder"));
    c.launchAtLogin = boolean(req("launchAtLogin"), name("launchAtLogin"));
    c.clipboardEnabled = boolean(req("clipboardEnabled"), name("clipboardEnabled"));
    c.notificationsEnabled = boolean(req("notificationsEnabled"), name("notificationsEnabled"));
    if (const auto value = opt("rememberedMediaSource")) {
        c.rememberedMediaSource = string(*value, name("rememberedMediaSource"));
    }
    if (const auto value = opt("nativeConnections")) {
        c.nativeConnections = strings(*value, name("nativeConnections"));
    }
    if (const auto value = opt("temperatureUnit")) {
        c.temperatureUnit = string(*value, name("temperatureUnit"));
    }
    // Required even beside a temperatureUnit, since weatherUsesFahrenheit() falls back on it.
    c.fahrenheit = boolean(req("fahrenheit"), name("fahrenheit"));
    for (const QJsonValue &todo : array(req("todos"), name("todos"))) {
        c.todos.append(TodoItem::fromJson(object(todo, name("todos"))));
    }
    c.shelf = strings(req("shelf"), name("shelf"));
    c.clipboard = strings(req("clipboard"), name("clipboard"));
    c.screenshotFolder = string(req("screenshotFolder"), name("screenshotFolder"));
    // An absent key leaves `desktop` unset. An empty object sets it to a value full of defaults,
    // which is then written back with all its keys.
    if (const auto value = opt("desktop")) {
        c.desktop = DesktopOptions::fromJson(object(*value, name("desktop")));
    }
    return c;
}

QJsonObject DockConfiguration::toJson() const
{
    QJsonArray profileArray;
    for (const DockProfile &profile : profiles) {
        profileArray.append(profile.toJson());
    }
    QJsonObject positions;
    for (auto it = floatingPositions.begin(); it != floatingPositions.end(); ++it) {
        QJsonArray numbers;
        for (const double n : it.value()) {
            numbers.append(n);
        }
        positions.insert(it.key(), numbers);
    }
    QJsonArray todoArray;
    for (const TodoItem &todo : todos) {
        todoArray.append(todo.toJson());
    }

    // These are the keys fromJsonObject() requires, so they are written even when empty or false.
    // Without one of them the file could not be read again.
    QJsonObject o {
        { QStringLiteral("schema"), schema },
        { QStringLiteral("profiles"), profileArray },
        { QStringLiteral("onboardingComplete"), onboardingComplete },
        { QStringLiteral("scale"), scale },
        { QStringLiteral("spacing"), spacing },
        { QStringLiteral("style"), style },
        { QStringLiteral("tiles"), tiles },
        { QStringLiteral("monochrome"), monochrome },
        { QStringLiteral("appAppearance"), appAppearance },
        { QStringLiteral("overflow"), overflow },
        { QStringLiteral("layout"), toString(layout) },
        { QStringLiteral("position"), position },
        { QStringLiteral("alignment"), alignment },
        { QStringLiteral("edgeGap"), edgeGap },
        { QStringLiteral("display"), display },
        { QStringLiteral("floatingPositions"), positions },
        { QStringLiteral("liveApps"), liveApps },
        { QStringLiteral("foldersInFinder"), foldersInFinder },
        { QStringLiteral("launchAtLogin"), launchAtLogin },
        { QStringLiteral("clipboardEnabled"), clipboardEnabled },
        { QStringLiteral("notificationsEnabled"), notificationsEnabled },
        { QStringLiteral("fahrenheit"), fahrenheit },
        { QStringLiteral("todos"), todoArray },
        { QStringLiteral("shelf"), QJsonArray::fromStringList(shelf) },
        { QStringLiteral("clipboard"), QJsonArray::fromStringList(clipboard) },
        { QStringLiteral("screenshotFolder"), screenshotFolder },
    };
    // From here on, an unset optional leaves its key out instead of writing null.
    if (activeProfileID) {
        o.insert(QStringLiteral("activeProfileID"), JsonReader::uuidText(*activeProfileID));
    }
    if (tileBorders) {
        o.insert(QStringLiteral("tileBorders"), *tileBorders);
    }
    if (rememberedMediaSource) {
        o.insert(QStringLiteral("rememberedMediaSource"), *rememberedMediaSource);
    }
    if (nativeConnections) {
        o.insert(QStringLiteral("nativeConnections"), QJsonArray::fromStringList(*nativeConnections));
    }
    if (temperatureUnit) {
        o.insert(QStringLiteral("temperatureUnit"), *temperatureUnit);
    }
    if (desktop) {
        o.insert(QStringLiteral("desktop"), desktop->toJson());
    }
    return o;
}

// Any change to the members or their conditions in toJson() has to be made here too, or the two
// forms of the same configuration differ.
void DockConfiguration::writeJson(JsonWriter::Stream &out) const
{
    JsonWriter::Members members {
        { u"schema", [&] { out.integer(schema); } },
        { u"profiles",
          [&] { out.array(profiles, [&out](const DockProfile &profile) { profile.writeJson(out); }); } },
        { u"onboardingComplete", [&] { out.boolean(onboardingComplete); } },
        { u"scale", [&] { out.number(scale); } },
        { u"spacing", [&] { out.number(spacing); } },
        { u"style", [&] { out.string(style); } },
        { u"tiles", [&] { out.boolean(tiles); } },
        { u"monochrome", [&] { out.boolean(monochrome); } },
        { u"appAppearance", [&] { out.string(appAppearance); } },
        { u"overflow", [&] { out.string(overflow); } },
        { u"layout", [&] { out.string(toString(layout)); } },
        { u"position", [&] { out.string(position); } },
        { u"alignment", [&] { out.string(alignment); } },
        { u"edgeGap", [&] { out.number(edgeGap); } },
        { u"display", [&] { out.string(display); } },
        { u"floatingPositions",
          [&] {
              // A list of its own, built only when this member is written and used up before the
              // function ends.
              JsonWriter::Members positions;
              for (auto it = floatingPositions.cbegin(); it != floatingPositions.cend(); ++it) {
                  // The iterator is captured by value because the function runs after the loop, in
                  // out.object(positions), when the loop's own iterator is gone. The copy stays
                  // valid because nothing changes the map meanwhile.
                  positions.append({ it.key(), [&out, it] {
                                        out.array(it.value(), [&out](double n) { out.number(n); });
                                    } });
              }
              out.object(positions);
          } },
        { u"liveApps", [&] { out.boolean(liveApps); } },
        { u"foldersInFinder", [&] { out.boolean(foldersInFinder); } },
        { u"launchAtLogin", [&] { out.boolean(launchAtLogin); } },
        { u"clipboardEnabled", [&] { out.boolean(clipboardEnabled); } },
        { u"notificationsEnabled", [&] { out.boolean(notificationsEnabled); } },
        { u"fahrenheit", [&] { out.boolean(fahrenheit); } },
        { u"todos", [&] { out.array(todos, [&out](const TodoItem &todo) { todo.writeJson(out); }); } },
        { u"shelf", [&] { out.strings(shelf); } },
        { u"clipboard", [&] { out.strings(clipboard); } },
        { u"screenshotFolder", [&] { out.string(screenshotFolder); } },
    };
    // Each optional is tested before its function is added, so the function can dereference it
    // without a test. That holds only while the configuration stays unchanged until the last line.
    if (activeProfileID) {
        members.append({ u"activeProfileID", [&] { out.string(JsonReader::uuidText(*activeProfileID)); } });
    }
    if (tileBorders) {
        members.append({ u"tileBorders", [&] { out.boolean(*tileBorders); } });
    }
    if (rememberedMediaSource) {
        members.append({ u"rememberedMediaSource", [&] { out.string(*rememberedMediaSource); } });
    }
    if (nativeConnections) {
        members.append({ u"nativeConnections", [&] { out.strings(*nativeConnections); } });
    }
    if (temperatureUnit) {
        members.append({ u"temperatureUnit", [&] { out.string(*temperatureUnit); } });
    }
    if (desktop) {
        members.append({ u"desktop", [&] { desktop->writeJson(out); } });
    }
    // Comes after the optional members have been appended, since one added later would not be
    // written.
    out.object(members);
}
