/*
 * Runs an AppStore through selecting, creating and deleting profiles, and checks the stored
 * configuration, the active profile and the profile index a display resolves to. Tests build a
 * configuration of numbered profiles, add display pins where a case needs them, and only then hand
 * it to makeStore, so the store starts out with the pins in place. The local configuration is kept
 * afterwards as the record of the ids and widgets from before the operation. Profile P1 rather
 * than P0 starts active, which keeps a fallback to the active profile distinct from a fallback to
 * the first one.
 */
#include "model/common/JsonReader.h"
#include "store/AppStore.h"
#include "support/MetaTypes.h"
#include "support/OperationsFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Profiles "P0".."P<n-1>", each with one CPU widget titled after it; P1 is active when present.
DockConfiguration profilesConfiguration(int count)
{
    DockConfiguration config;
    // Clearing first makes index n hold exactly "P<n>", whatever a default configuration starts
    // with.
    config.profiles.clear();
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("P%1").arg(i);
        config.profiles.append(DockProfile { QUuid::createUuid(), name, { widget("cpu", name) } });
    }
    // The fallback argument is evaluated even when index 1 exists, so count must be at least 1:
    // first() has no answer for an empty list. With one profile the result is P0.
    config.activeProfileID = config.profiles.value(1, config.profiles.first()).id;
    return config;
}

// Reads the store's current configuration at each call and returns a copy, so call it after the
// operation under test.
QMap<QString, QString> pins(const AppStore &store)
{
    return store.config().desktopOptions().displayProfiles;
}

} // namespace

class ProfileOperationsTest : public OperationsFixture
{
    Q_OBJECT

private Q_SLOTS:
    // P1 is active, so an expected 1 means the pin was not used, while 2 or 0 means that it was.
    void profileIndex_data()
    {
        QTest::addColumn<std::optional<QString>>("display");
        QTest::addColumn<QString>("pinText");
        QTest::addColumn<int>("expected");

        // Pin texts: "P<n>" stands for profile n's UUID text.
        QTest::newRow("no display") << std::optional<QString>() << "P2" << 1;
        // DP-2 holds a pin in this row too, so a lookup that ignored the display's name would
        // wrongly give 2.
        QTest::newRow("display without a pin") << std::optional<QString>("HDMI-1") << "P2" << 1;
        QTest::newRow("pinned") << std::optional<QString>("DP-2") << "P2" << 2;
        // Index 0 is a real match here and must not be taken for "nothing found", which would give
        // 1.
        QTest::newRow("pinned to the first profile") << std::optional<QString>("DP-2") << "P0" << 0;
        QTest::newRow("pin in lower case") << std::optional<QString>("DP-2") << "p2" << 2;
        // Braces are kept around the inserted id. Such a text is not accepted as a pin, although
        // lower case is.
        QTest::newRow("pin with braces") << std::optional<QString>("DP-2") << "{P2}" << 1;
        QTest::newRow("pin names no profile") << std::optional<QString>("DP-2") << "missing" << 1;
        QTest::newRow("pin is not a UUID") << std::optional<QString>("DP-2") << "Work" << 1;
        QTest::newRow("pin is empty") << std::optional<QString>("DP-2") << "" << 1;
    }

    void profileIndex()
    {
        QFETCH(std::optional<QString>, display);
        QFETCH(QString, pinText);
        QFETCH(int, expected);

        DockConfiguration config = profilesConfiguration(3);
        QString text = pinText;
        for (int i = 0; i < 3; ++i) {
            const QString id = JsonReader::uuidText(config.profiles.at(i).id);
            // Inserted UUID text contains no letter P, so later rounds cannot replace parts of an
            // id already filled in. "{P2}" becomes the id within braces, and "Work" passes through
            // unchanged.
            text.replace(QStringLiteral("P%1").arg(i), id);
            text.replace(QStringLiteral("p%1").arg(i), id.toLower());
        }
        if (text == "missing") {
            // A well-formed id that belongs to none of the three profiles, to tell this case from
            // text that is no UUID at all.
            text = JsonReader::uuidText(QUuid::createUuid());
        }
        pin(config, "DP-2", text);
        AppStore &store = makeStore(config);

        QCOMPARE(store.profileIndex(display), expected);
    }

    // Selecting for a display rewrites its pin only if it already has one. In the other rows the
    // active profile changes instead and DP-2 keeps its pin.
    void selectProfile_data()
    {
        QTest::addColumn<std::optional<QString>>("display");
        QTest::addColumn<bool>("pinChanges");

        QTest::newRow("every display") << std::optional<QString>() << false;
        QTest::newRow("display without a pin") << std::optional<QString>("HDMI-1") << false;
        QTest::newRow("pinned display") << std::optional<QString>("DP-2") << true;
    }

    void selectProfile()
    {
        QFETCH(std::optional<QString>, display);
        QFETCH(bool, pinChanges);

        DockConfiguration config = profilesConfiguration(3);
        const DockWidget weather = widget("weatherCurrent", "w", { { "city", "Oslo" } });
        // The weather widget sits in the profile to be chosen, so its remote entry can appear only
        // once P2 is selected.
        config.profiles[2].widgets.append(weather);
        const QUuid active = config.profiles.at(1).id;
        const QUuid chosen = config.profiles.at(2).id;
        // DP-2 starts on P0, which is neither the active P1 nor the chosen P2, so an untouched
        // pin, a rewritten pin and a mix-up with the active profile all give different ids.
        pin(config, "DP-2", JsonReader::uuidText(config.profiles.at(0).id));
        AppStore &store = makeStore(config);
        // Attached after the store is set up, so the count covers the selection alone.
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        if (display) {
            store.selectProfile(chosen, display);
        } else {
            store.selectProfile(chosen);
        }

        QCOMPARE(configChanged.count(), 1);
        // Exactly one of the two places moves to the chosen id: the active profile or the pin,
        // never both.
        QCOMPARE(store.config().activeProfileID, pinChanges ? active : chosen);
        QCOMPARE(pins(store).value("DP-2"),
                 JsonReader::uuidText(pinChanges ? chosen : config.profiles.at(0).id));
        // Selecting for HDMI-1, which has no pin, must not create one.
        QCOMPARE(pins(store).size(), 1);
        if (pinChanges) {
            QCOMPARE(store.profileIndex(QStringLiteral("DP-2")), 2);
        } else {
            // The new active profile's remote widgets are refreshed at once.
            QVERIFY(store.remote().contains(weather.id));
        }
    }

    void selectingAnUnknownProfileLeavesTheFirstActive()
    {
        AppStore &store = makeStore(profilesConfiguration(3));
        const QUuid unknown = QUuid::createUuid();
        store.selectProfile(unknown);
        // The id is stored as given, without a lookup. profile() then finds no match and falls
        // back to the first profile, not to P1, which was active before.
        QCOMPARE(store.config().activeProfileID, unknown);
        QCOMPARE(store.profile().name, "P0");
    }

    // A name of nothing but whitespace is replaced, but any other name is stored as typed: "  Home
    // " keeps its spaces, so trimming serves the blank check and not the stored value.
    void newProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("expectedName");

        QTest::newRow("empty name") << QString() << false << "New Profile";
        QTest::newRow("spaces only") << "   " << false << "New Profile";
        QTest::newRow("line break only") << "\n" << false << "New Profile";
        QTest::newRow("tab and line break") << "\t \r\n" << false << "New Profile";
        QTest::newRow("spaces around kept") << "  Home  " << false << "  Home  ";
        QTest::newRow("named") << "Work" << false << "Work";
        QTest::newRow("duplicate") << "P1 Copy" << true << "P1 Copy";
    }

    void newProfile()
    {
        QFETCH(QString, name);
        QFETCH(bool, duplicate);
        QFETCH(QString, expectedName);

        DockConfiguration config = profilesConfiguration(2);
        // A second widget with an option makes the copy prove that it carries options and order,
        // not just a single plain widget.
        config.profiles[1].widgets.append(widget("weatherCurrent", "w", { { "city", "Oslo" } }));
        // The pointer's dock shows another profile; a copy is still of the active one.
        pin(config, "DP-2", JsonReader::uuidText(config.profiles.at(0).id));
        AppStore &store = makeStore(config);
        store.setActiveDisplay(QStringLiteral("DP-2"));
        // Must be read before newProfile: the new profile becomes the active one, and widgets()
        // would then return its list.
        const QList<DockWidget> source = store.widgets();

        store.newProfile(name, duplicate);

        QCOMPARE(store.config().profiles.size(), 3);
        const DockProfile created = store.config().profiles.last();
        QCOMPARE(store.config().activeProfileID, created.id);
        QCOMPARE(store.profile(), created);
        QCOMPARE(created.name, expectedName);
        QVERIFY(!created.id.isNull());
        QVERIFY(created.id != config.profiles.at(0).id && created.id != config.profiles.at(1).id);
        QCOMPARE(created.widgets.size(), duplicate ? source.size() : 0);
        for (qsizetype i = 0; i < created.widgets.size(); ++i) {
            const DockWidget &copy = created.widgets.at(i);
            // Putting the source's id into the copy lets one comparison cover kind, title and
            // options. The id is checked separately, since a copied widget must get a new one.
            QCOMPARE((DockWidget { source.at(i).id, copy.kind, copy.title, copy.options }), source.at(i));
            QVERIFY(copy.id != source.at(i).id);
        }
        // The source profile keeps its widgets.
        QCOMPARE(store.config().profiles.at(1).widgets, source);
    }

    // Twenty profiles is the ceiling: from 19 one more is added, from 20 the request leaves the
    // list as it is.
    void newProfileLimit_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("expected");

        QTest::newRow("19 present") << 19 << 20;
        QTest::newRow("20 present") << 20 << 20;
    }

    void newProfileLimit()
    {
        QFETCH(int, present);
        QFETCH(int, expected);

        AppStore &store = makeStore(profilesConfiguration(present));
        const QUuid active = *store.config().activeProfileID;
        store.newProfile("More", false);
        QCOMPARE(store.config().profiles.size(), expected);
        // A refused request also leaves P1 active; a granted one switches to "More".
        QCOMPARE(store.profile().name, expected > present ? "More" : "P1");
        QCOMPARE(*store.config().activeProfileID == active, expected == present);
    }

    // A deleted value of -1 stands for an id that no profile has. The remaining names are listed
    // in order, joined by spaces.
    void deleteProfile_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("active");

        // When the active profile goes, the first remaining one takes over.
        QTest::newRow("active profile") << 3 << 1 << "P0 P2"
                                        << "P0";
        // P1 moves from index 1 to 0 but stays active, because the active profile is held by id
        // and not by position.
        QTest::newRow("first profile while another is active") << 3 << 0 << "P1 P2"
                                                               << "P1";
        QTest::newRow("last profile") << 3 << 2 << "P0 P1"
                                      << "P1";
        QTest::newRow("unknown id") << 3 << -1 << "P0 P1 P2"
                                    << "P1";
        QTest::newRow("only profile") << 1 << 0 << "P0"
                                      << "P0";
    }

    void deleteProfile()
    {
        QFETCH(int, count);
        QFETCH(int, deleted);
        QFETCH(QString, remaining);
        QFETCH(QString, active);

        const DockConfiguration config = profilesConfiguration(count);
        AppStore &store = makeStore(config);
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        store.deleteProfile(deleted < 0 ? QUuid::createUuid() : config.profiles.at(deleted).id);

        QStringList names;
        for (const DockProfile &profile : store.config().profiles) {
            names.append(profile.name);
        }
        QCOMPARE(names.join(' '), remaining);
        QCOMPARE(store.profile().name, active);
        // profile() falls back to the first profile for an unknown id, so the name alone would not
        // reveal an active id left pointing at the deleted profile.
        QCOMPARE(*store.config().activeProfileID, store.profile().id);
        // Refused only below two profiles; an unknown id still assigns.
        QVERIFY(count < 2 ? configChanged.isEmpty() : !configChanged.isEmpty());
    }

    void deleteProfileRemovesItsPins()
    {
        DockConfiguration config = profilesConfiguration(3);
        const QString deleted = JsonReader::uuidText(config.profiles.at(2).id);
        pin(config, "DP-1", deleted);
        pin(config, "DP-2", deleted);
        pin(config, "DP-3", deleted.toLower());
        pin(config, "HDMI-1", JsonReader::uuidText(config.profiles.at(0).id));
        AppStore &store = makeStore(config);

        store.deleteProfile(config.profiles.at(2).id);

        QVERIFY(!store.isPinned("DP-1"));
        QVERIFY(!store.isPinned("DP-2"));
        // Only a pin in exactly the program's own text form goes with the profile.
        QCOMPARE(pins(store).keys(), QStringList({ "DP-3", "HDMI-1" }));
        // The lower-case pin survives but now names a deleted profile, so DP-3 resolves to the
        // active profile.
        QCOMPARE(store.profileIndex(QStringLiteral("DP-3")), store.config().activeIndex());
        // P1 at index 1 is active, so 0 shows that this pin is still in use and not merely a
        // fallback.
        QCOMPARE(store.profileIndex(QStringLiteral("HDMI-1")), 0);
    }
};

// A core application without a GUI is enough here, so no display server is needed.
QTEST_GUILESS_MAIN(ProfileOperationsTest)
#include "ProfileOperationsTest.moc"
