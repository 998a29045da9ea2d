#include "model/common/JsonReader.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>

using Mutation = std::function<void(QJsonObject &)>;
Q_DECLARE_METATYPE(Mutation)

namespace {

// A valid file with a profile rule, a to-do and every optional key present.
QJsonObject fullFile()
{
    DockConfiguration c;
    c.todos.append(TodoItem { QUuid::createUuid(), "Call back", true });
    c.shelf = { "/home/user/a.pdf" };
    c.floatingPositions.insert("1", { 10, 20.5 });
    c.rememberedMediaSource = "spotify";
    c.nativeConnections = QStringList { "mail" };
    c.temperatureUnit = "celsius";
    c.tileBorders = false;
    c.profiles[0].widgets[0].options.insert("minutes", "25");
    DesktopOptions options;
    ProfileRule rule;
    rule.profileID = c.profiles[0].id;
    rule.startMinutes = 540;
    rule.endMinutes = 1020;
    options.profileRules.append(rule);
    options.displayNames.insert("1", "Built-in");
    c.setDesktopOptions(options);
    c.validate();
    return c.toJson();
}

QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

QJsonObject firstWidget(const QJsonObject &file)
{
    return file["profiles"].toArray()[0].toObject()["widgets"].toArray()[0].toObject();
}

void setFirstWidget(QJsonObject &file, const QJsonObject &widget)
{
    QJsonArray profiles = file["profiles"].toArray();
    QJsonObject profile = profiles[0].toObject();
    QJsonArray widgets = profile["widgets"].toArray();
    widgets[0] = widget;
    profile["widgets"] = widgets;
    profiles[0] = profile;
    file["profiles"] = profiles;
}

void setDesktopKey(QJsonObject &file, const QString &key, const QJsonValue &value)
{
    QJsonObject desktop = file["desktop"].toObject();
    desktop[key] = value;
    file["desktop"] = desktop;
}

// Changes the first profile rule; an undefined value removes the key.
Mutation ruleChange(const char *key, const QJsonValue &value)
{
    return [=](QJsonObject &file) {
        QJsonArray rules = file["desktop"].toObject()["profileRules"].toArray();
        QJsonObject rule = rules[0].toObject();
        if (value.isUndefined()) {
            rule.remove(QString::fromLatin1(key));
        } else {
            rule[QString::fromLatin1(key)] = value;
        }
        rules[0] = rule;
        setDesktopKey(file, "profileRules", rules);
    };
}

const char *const requiredKeys[] = {
    "schema",
    "profiles",
    "onboardingComplete",
    "scale",
    "spacing",
    "style",
    "tiles",
    "monochrome",
    "appAppearance",
    "overflow",
    "layout",
    "position",
    "alignment",
    "edgeGap",
    "display",
    "floatingPositions",
    "liveApps",
    "foldersInFinder",
    "launchAtLogin",
    "clipboardEnabled",
    "notificationsEnabled",
    "fahrenheit",
    "todos",
    "shelf",
    "clipboard",
    "screenshotFolder",
};

} // namespace

class ConfigurationFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        const DockConfiguration read = DockConfiguration::fromJson(bytes(fullFile()));
        const DockConfiguration again = DockConfiguration::fromJson(bytes(read.toJson()));
        QCOMPARE(again, read);
        QCOMPARE(read.desktop->profileRules.size(), 1);
        QCOMPARE(read.todos.first().text, QStringLiteral("Call back"));
        QCOMPARE(read.floatingPositions.value("1"), QList<double>({ 10, 20.5 }));
    }

    void optionalKeysMayBeMissingOrNull()
    {
        QJsonObject file = fullFile();
        const QStringList optionalKeys { "tileBorders",     "rememberedMediaSource", "nativeConnections",
                                         "temperatureUnit", "activeProfileID",       "desktop" };
        QJsonObject withNulls = file;
        for (const QString &key : optionalKeys) {
            file.remove(key);
            withNulls[key] = QJsonValue::Null;
        }
        for (const QJsonObject &variant : { file, withNulls }) {
            const DockConfiguration c = DockConfiguration::fromJson(bytes(variant));
            QVERIFY(!c.tileBorders && !c.rememberedMediaSource && !c.nativeConnections && !c.temperatureUnit
                    && !c.activeProfileID && !c.desktop);
            const QJsonObject written = c.toJson();
            for (const QString &key : optionalKeys) {
                QVERIFY2(!written.contains(key), qPrintable(key));
            }
        }
    }

    void everyRequiredKeyIsRequired_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : requiredKeys) {
            QTest::newRow(key) << QString::fromLatin1(key);
        }
    }

    void everyRequiredKeyIsRequired()
    {
        QFETCH(QString, key);
        QJsonObject missing = fullFile();
        missing.remove(key);
        QVERIFY_THROWS_EXCEPTION(DecodingError, DockConfiguration::fromJson(bytes(missing)));
        QJsonObject null = fullFile();
        null[key] = QJsonValue::Null;
        QVERIFY_THROWS_EXCEPTION(DecodingError, DockConfiguration::fromJson(bytes(null)));
    }

    void rejectsMalformed_data()
    {
        QTest::addColumn<Mutation>("mutate");
        const auto set = [](const char *key, QJsonValue value) {
            return Mutation([=](QJsonObject &f) { f[QString::fromLatin1(key)] = value; });
        };
        const auto widget = [](std::function<void(QJsonObject &)> change) {
            return Mutation([=](QJsonObject &f) {
                QJsonObject w = firstWidget(f);
                change(w);
                setFirstWidget(f, w);
            });
        };
        const auto desktop = [](const char *key, QJsonValue value) {
            return Mutation([=](QJsonObject &f) { setDesktopKey(f, QString::fromLatin1(key), value); });
        };
        QTest::newRow("layout in other case") << set("layout", "Fixed");
        QTest::newRow("layout not a layout") << set("layout", "left");
        QTest::newRow("scale as text") << set("scale", "1");
        QTest::newRow("schema fractional") << set("schema", 1.5);
        QTest::newRow("tiles as number") << set("tiles", 1);
        QTest::newRow("shelf holds a number") << set("shelf", QJsonArray { 1 });
        QTest::newRow("floating position as text")
            << set("floatingPositions", QJsonObject { { "1", QJsonArray { "1", "2" } } });
        QTest::newRow("active profile not a UUID") << set("activeProfileID", "abc");
        QTest::newRow("active profile in braces")
            << set("activeProfileID", QUuid::createUuid().toString(QUuid::WithBraces));
        QTest::newRow("desktop not an object") << set("desktop", QJsonArray {});
        QTest::newRow("temperature unit as bool") << set("temperatureUnit", true);
        QTest::newRow("option holds a number") << widget([](QJsonObject &w) {
            w["options"] = QJsonObject { { "minutes", 5 } };
        });
        QTest::newRow("option holds a bool") << widget([](QJsonObject &w) {
            w["options"] = QJsonObject { { "on", true } };
        });
        QTest::newRow("widget without title") << widget([](QJsonObject &w) { w.remove("title"); });
        QTest::newRow("widget without options") << widget([](QJsonObject &w) { w.remove("options"); });
        QTest::newRow("widget id malformed") << widget([](QJsonObject &w) { w["id"] = "1234"; });
        QTest::newRow("widget id with a letter beyond f")
            << widget([](QJsonObject &w) { w["id"] = "0000000G-0000-0000-0000-000000000000"; });
        QTest::newRow("widget id with a hyphen out of place")
            << widget([](QJsonObject &w) { w["id"] = "00000000-00000-000-0000-000000000000"; });
        QTest::newRow("key code negative") << desktop("commandBarKey", -1);
        QTest::newRow("key code as text") << desktop("commandBarKey", "49");
        QTest::newRow("key code fractional") << desktop("commandBarKey", 49.5);
        QTest::newRow("modifier above 32 bits") << desktop("shortcutModifiers", 4294967296.0);
        QTest::newRow("reveal delay as text") << desktop("revealShowDelay", "0.1");
        QTest::newRow("rule without days") << ruleChange("days", QJsonValue::Undefined);
        QTest::newRow("rule with unknown trigger") << ruleChange("trigger", "Schedule");
        QTest::newRow("rule minute beyond 64 bits") << ruleChange("startMinutes", 1e19);
        QTest::newRow("rule minute fractional") << ruleChange("endMinutes", 60.5);
    }

    void rejectsMalformed()
    {
        QFETCH(Mutation, mutate);
        QJsonObject file = fullFile();
        mutate(file);
        QVERIFY_THROWS_EXCEPTION(DecodingError, DockConfiguration::fromJson(bytes(file)));
    }

    void rejectsWhatIsNotAnObject_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("invalid JSON") << QByteArray("{\"schema\": 1,");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("string") << QByteArray("\"config\"");
    }

    void rejectsWhatIsNotAnObject()
    {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(DecodingError, DockConfiguration::fromJson(input));
    }

    void controlCharactersMustBeEscaped_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("tab") << QByteArray("Call\tback") << false;
        QTest::newRow("line feed") << QByteArray("Call\nback") << false;
        QTest::newRow("null") << QByteArray("Call\0back", 9) << false;
        QTest::newRow("unit separator") << QByteArray("Call\x1f") << false;
        QTest::newRow("escaped tab") << QByteArray("Call\\tback") << true;
        QTest::newRow("escaped quote then tab") << QByteArray("Call\\\"\tback") << false;
        QTest::newRow("delete") << QByteArray("Call\x7f") << true;
    }

    void controlCharactersMustBeEscaped()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QByteArray file = bytes(fullFile());
        QVERIFY(file.contains("\"Call back\""));
        file.replace("\"Call back\"", QByteArray("\"").append(text).append('"'));
        if (readable) {
            // Outside strings tabs and line ends are white space.
            QCOMPARE(DockConfiguration::fromJson(file.replace("{", "{\t\r\n")).todos.size(), 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(DecodingError, DockConfiguration::fromJson(file));
        }
    }

    void lenientWhereTheFormatAllows()
    {
        QJsonObject file = fullFile();
        file["scale"] = 1; // an integer for a number
        file["somethingNew"] = "ignored";
        file["profiles"] = QJsonArray {}; // the reader does not count profiles
        const QString lower = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        file["activeProfileID"] = lower;
        setDesktopKey(file, "commandBarKey", QJsonValue::Null);
        setDesktopKey(file, "runningAppsPlacement", "somewhere");
        const DockConfiguration c = DockConfiguration::fromJson(bytes(file));
        QCOMPARE(c.scale, 1.0);
        QVERIFY(c.profiles.isEmpty());
        QCOMPARE(c.activeProfileID, QUuid::fromString(lower));
        QCOMPARE(c.toJson()["activeProfileID"].toString(), lower.toUpper());
        QCOMPARE(c.desktop->commandBarKey, 49u);
        QCOMPARE(c.desktop->runningAppsPlacement, QStringLiteral("somewhere"));
        QVERIFY(!c.toJson().contains("somethingNew"));
    }

    // Rule numbers are 64-bit integers: a large one reads and is written back as it was.
    void largeRuleNumbersRead_data()
    {
        QTest::addColumn<Mutation>("mutate");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QList<qint64>>("days");
        QTest::newRow("start beyond 32 bits")
            << ruleChange("startMinutes", 3000000000.0) << qint64(3000000000) << qint64(1020)
            << QList<qint64> { 1, 2, 3, 4, 5, 6, 7 };
        QTest::newRow("end far below zero") << ruleChange("endMinutes", -5000000000.0) << qint64(540)
                                            << qint64(-5000000000) << QList<qint64> { 1, 2, 3, 4, 5, 6, 7 };
        QTest::newRow("start beyond 53 bits")
            << ruleChange("startMinutes", qint64(9007199254740993)) << qint64(9007199254740993)
            << qint64(1020) << QList<qint64> { 1, 2, 3, 4, 5, 6, 7 };
        QTest::newRow("day beyond 32 bits") << ruleChange("days", QJsonArray { 4294967303.0, 2 })
                                            << qint64(540) << qint64(1020) << QList<qint64> { 4294967303, 2 };
    }

    void largeRuleNumbersRead()
    {
        QFETCH(Mutation, mutate);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QList<qint64>, days);
        QJsonObject file = fullFile();
        mutate(file);
        const DockConfiguration read = DockConfiguration::fromJson(bytes(file));
        const ProfileRule rule = read.desktop->profileRules.first();
        QCOMPARE(rule.startMinutes, start);
        QCOMPARE(rule.endMinutes, end);
        QCOMPARE(rule.days, days);
        QCOMPARE(DockConfiguration::fromJson(bytes(read.toJson())), read);
        DockConfiguration validated = read;
        validated.validate();
        QCOMPARE(DockConfiguration::fromJson(Persistence::encode(validated)), validated);
    }

    void desktopOptionsDefaultsAndKeys()
    {
        const DesktopOptions empty = DesktopOptions::fromJson(QJsonObject {});
        QCOMPARE(empty, DesktopOptions {});
        QCOMPARE(empty.toJson().size(), 31);
        QCOMPARE(empty.commandBarKey, 49u);
        QCOMPARE(empty.commandBarModifiers, 6144u);
        QCOMPARE(empty.shortcutModifiers, 6400u);

        const DesktopOptions one = DesktopOptions::fromJson(QJsonObject { { "revealShowDelay", 10 } });
        QCOMPARE(one.revealShowDelay, 10.0);
        QCOMPARE(one.revealHideDelay, 0.65);
        QCOMPARE(DesktopOptions::fromJson(one.toJson()), one);
    }

    void profileRuleFocusIdentifierIsOptional()
    {
        ProfileRule rule;
        rule.trigger = ProfileRule::Trigger::focus;
        QVERIFY(!rule.toJson().contains("focusIdentifier"));
        QCOMPARE(ProfileRule::fromJson(rule.toJson()), rule);
        rule.focusIdentifier = "work";
        QCOMPARE(ProfileRule::fromJson(rule.toJson()), rule);
    }
};

QTEST_GUILESS_MAIN(ConfigurationFileTest)
#include "ConfigurationFileTest.moc"
