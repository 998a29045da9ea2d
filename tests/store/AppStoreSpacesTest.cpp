/*
 * Checks both directions of a Space: applySpace turns a preview into a new active profile with its
 * pictures stored as assets, and makeSpace turns the active profile into a Space that can be
 * handed on. The refusal cases check that the configuration stays as it was when applying throws.
 * The longest case runs the whole circle, from one store through makeSpace, JSON and
 * SpaceImport::read into a second store. All cases share ten desktop entries in a temporary
 * folder, which the XDG variables must point to before an application is looked up.
 */
#include "model/common/DomainError.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/spaces/SpacePreview.h"
#include "platform/files/DesktopEntry.h"
#include "services/icons/AssetStore.h"
#include "services/spaces/SpaceImport.h"
#include "support/Pictures.h"
#include "support/SpaceFixtures.h"
#include "support/TestStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Read before and after the call under test and subtracted, because the setConfig that prepares a
// case is counted too.
qint64 configMutations()
{
    return ProbeCounters::shared().snapshot().value(u"configMutation"_s);
}

// Assets are identified by their bytes, so each colour gives a picture with an identifier of its
// own.
QByteArray picture(const QColor &colour)
{
    return Pictures::png(Pictures::solid(8, 8, colour));
}

// The icon is a key into the preview's images, not the picture itself; without one the launcher
// brings no picture. The identifier also fills the second text field, where the clock widget below
// has "Time".
SpaceWidget launcher(const QString &identifier, const std::optional<QString> &icon = std::nullopt)
{
    return SpaceWidget { u"appLauncher"_s, identifier, {}, identifier, icon };
}

} // namespace

// Applying a Space and making one, on a store in a temporary folder, with the applications of a
// temporary XDG data folder.
class AppStoreSpacesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Set once in initTestCase; the launcher paths the cases expect are built from it.
    QString m_applications;

private Q_SLOTS:
    // With both variables inside the temporary folder, the applications installed on the machine
    // cannot influence a result. App0 to App9 can be found, while an identifier such as
    // org.example.Gone cannot.
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.filePath(u"home"_s)));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data.filePath(u"system"_s)));
        m_applications = m_data.filePath(u"system/applications"_s);
        for (int i = 0; i < 10; ++i) {
            SpaceFixtures::desktopEntry(m_applications, u"org.example.App%1"_s.arg(i));
        }
    }

    void init()
    {
        ProbeCounters::setEnabled(true);
        ProbeCounters::shared().reset();
    }

    // The store starts with two profiles, a display assignment, a background and tile borders, so
    // the checks can tell what a Space adds, what it replaces and what it must leave alone.
    void appliesAsANewActiveProfileInOneChange()
    {
        TestStore t;
        AppStore &store = t.create();
        DockConfiguration before = store.config();
        before.profiles.append(DockProfile { QUuid::createUuid(), u"Work"_s, {} });
        // Set so that its loss is visible: the Space says nothing of tile borders, and applying it
        // resets them to unset instead of keeping the old value.
        before.tileBorders = true;
        DesktopOptions desktop;
        desktop.displayProfiles.insert(u"DP-1"_s, before.profiles.first().id.toString(QUuid::WithoutBraces));
        desktop.backgroundImage = u"kept"_s;
        before.setDesktopOptions(desktop);
        store.setConfig(before);
        // A copy, since store.profile() names another profile once the Space is applied.
        const DockProfile active = store.profile();

        SpacePreview preview;
        preview.space.name = u"Studio"_s;
        preview.space.appearance.style = u"white"_s;
        // Far above the limit, to show that values from a Space are clamped; it arrives as 1.6.
        preview.space.appearance.scale = 9;
        preview.space.appearance.backgroundBlur = 3;
        // No picture in the preview has this key, so the background already set stays.
        preview.space.appearance.backgroundImage = u"dropped by the check"_s;
        preview.space.widgets
            = { launcher(u"org.example.App1"_s, u"icon"_s), launcher(u"org.example.Gone"_s, u"other"_s),
                SpaceWidget { u"digitalClock"_s, u"Time"_s, { { u"city"_s, u"Oslo"_s } }, {}, {} } };
        preview.images.insert(u"icon"_s, picture(Qt::red));
        preview.images.insert(u"other"_s, picture(Qt::blue));

        // Created after setConfig, so the signal from preparing the store is not among those it
        // records.
        QSignalSpy layouts(&store, &AppStore::layoutChanged);
        const qint64 mutations = configMutations();
        const QUuid id = store.applySpace(preview);
        // The profile, the look and the icons arrive as one change with one signal, so a listener
        // cannot see a new profile with the old look.
        QCOMPARE(configMutations() - mutations, 1);
        QCOMPARE(layouts.count(), 1);

        const DockConfiguration &after = store.config();
        QCOMPARE(after.profiles.size(), 3);
        // The profile that was active before is untouched and keeps its place; the new one goes to
        // the end.
        QCOMPARE(after.profiles.first(), active);
        QCOMPARE(after.profiles.last().id, id);
        QCOMPARE(after.profiles.last().name, u"Studio"_s);
        QCOMPARE(after.activeProfileID, id);
        // Clamped before anyone sees it.
        QCOMPARE(after.scale, 1.6);
        QCOMPARE(after.style, u"white"_s);
        QCOMPARE(after.tileBorders, std::nullopt);
        QCOMPARE(after.desktopOptions().backgroundBlur, 3.0);
        QCOMPARE(after.desktopOptions().backgroundImage, u"kept"_s);
        QCOMPARE(after.desktopOptions().displayProfiles, desktop.displayProfiles);

        const QList<DockWidget> &widgets = after.profiles.last().widgets;
        QCOMPARE(widgets.size(), 3);
        // An installed app gets its entry's path and its icon; a missing one neither.
        QCOMPARE(widgets.at(0).options.value(u"path"_s),
                 QDir(m_applications).filePath(u"org.example.App1.desktop"_s));
        // The key "icon" is valid inside the preview alone. In the configuration the picture goes
        // by the identifier made from its bytes.
        const QString iconId = AssetStore::identifier(picture(Qt::red));
        // The picture of the missing application is stored as an asset but gets no entry here, as
        // there is no installed app to show it on.
        QCOMPARE(after.desktopOptions().customAppIcons,
                 (QMap<QString, QString> { { u"org.example.App1"_s, iconId } }));
        QVERIFY(!widgets.at(1).options.contains(u"path"_s));
        QCOMPARE(widgets.at(2).options.value(u"city"_s), u"Oslo"_s);
        // Both pictures are stored, the unused one too.
        QCOMPARE(store.assets().entries().size(), 2);
        // Stored pictures take their file name from the Space, not from their key in the preview.
        QCOMPARE(store.assets().entries().first().filename, u"Studio.png"_s);
    }

    // "stored" is how many assets remain after the refusal. The limit of 20 is checked before a
    // picture is stored, so none remain. When the third picture is refused, the first two have
    // been stored and stay, although the configuration does not change.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<int>("profiles");
        QTest::addColumn<bool>("badThirdPicture");
        QTest::addColumn<bool>("fileForFolder");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("stored");
        QTest::newRow("20 profiles") << 20 << false << false
                                     << u"You already have the most profiles Halvorn keeps (20)."_s << 0;
        QTest::newRow("third of five pictures refused")
            << 1 << true << false << u"That file couldn't be read as an image."_s << 2;
        // %1 is the pictures' folder; what the system calls the error is no sentence.
        QTest::newRow("a file where the pictures' folder goes")
            << 1 << false << true
            << u"The picture could not be kept: a file stands where the folder \u2068%1\u2069 should be. "
               u"Move it and try "
               u"again."_s
            << 0;
    }
    void refusalsChangeNothing()
    {
        QFETCH(int, profiles);
        QFETCH(bool, badThirdPicture);
        QFETCH(bool, fileForFolder);
        QFETCH(QString, sentence);
        QFETCH(int, stored);
        TestStore t;
        const QString pictures = t.environment.paths.dataFolder + u"/Assets"_s;
        // A plain file takes the name of the pictures' folder, so the folder cannot be made and
        // storing the first picture fails.
        if (fileForFolder) {
            QFile blocker(pictures);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // The data function cannot know the temporary folder, so its path is filled in here. The
        // two characters around %1 are Unicode isolates, which keep the path's writing direction
        // from disturbing the sentence. The other two sentences have no marker and come back
        // unchanged.
        sentence = sentence.arg(pictures);
        AppStore &store = t.create();
        DockConfiguration configuration = store.config();
        // The default configuration already has a profile, so a count of 1 adds nothing and 20
        // fills the store to its limit.
        while (configuration.profiles.size() < profiles) {
            configuration.profiles.append(DockProfile { QUuid::createUuid(), u"P"_s, {} });
        }
        store.setConfig(configuration);
        // Taken from the store and not from the local copy, so an adjustment made by setConfig is
        // not mistaken for an effect of the refused Space.
        const DockConfiguration before = store.config();

        SpacePreview preview;
        preview.space.name = u"Studio"_s;
        preview.space.appearance.style = u"black"_s;
        const QList<QColor> colours { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan };
        for (int i = 0; i < 5; ++i) {
            preview.images.insert(u"p%1"_s.arg(i),
                                  badThirdPicture && i == 2 ? "not a picture"_ba : picture(colours.at(i)));
        }
        try {
            store.applySpace(preview);
            QFAIL("The Space was applied.");
        } catch (const DomainError &refusal) {
            QCOMPARE(refusal.message(), sentence);
        }
        QCOMPARE(store.config(), before);
        QCOMPARE(store.assets().entries().size(), stored);
    }

    // The read decoded and drew each picture again: applying reads their headers alone, so
    // eight large pictures never hold the main thread twice.
    void picturesAreCheckedByTheirHeaderAlone()
    {
        TestStore t;
        AppStore &store = t.create();
        SpacePreview preview;
        preview.space.name = u"Studio"_s;
        // The header is whole but the pixel data is not, so a check that decoded the picture would
        // refuse it. The identifier compared below shows that the bytes were stored as they came.
        const QByteArray damagedBody = Pictures::pngWithDamagedBody(Pictures::solid(8, 8, Qt::red));
        preview.images.insert(u"icon"_s, damagedBody);
        store.applySpace(preview);
        QCOMPARE(store.assets().entries().size(), 1);
        QCOMPARE(store.assets().entries().first().id, AssetStore::identifier(damagedBody));
    }

    // The name holds nothing but spaces and a line break. The preview also has no widgets and no
    // pictures, and is applied all the same.
    void aBlankNameBecomesImportedSpace()
    {
        TestStore t;
        AppStore &store = t.create();
        SpacePreview preview;
        preview.space.name = u"  \n"_s;
        store.applySpace(preview);
        QCOMPARE(store.profile().name, u"Imported Space"_s);
    }

    // Ten launchers with icons of their own and a background: the background and seven icons fill
    // the eight places; the rest keep their app but carry no picture.
    void makesASpaceWithAtMostEightPictures()
    {
        TestStore t;
        AppStore &store = t.create();
        DockConfiguration configuration = store.config();
        DesktopOptions desktop;
        // Twice as wide as a Space's pictures may be, so the scaling shows: 2048 by 1024 comes
        // back as 1024 by 512.
        desktop.backgroundImage
            = store.assets().add(Pictures::png(Pictures::solid(2048, 1024, Qt::gray)), u"bg.png"_s).id;
        QList<DockWidget> launchers;
        for (int i = 0; i < 10; ++i) {
            const QString id = u"org.example.App%1"_s.arg(i);
            // Hues from 0 to 270 in steps of 30 give ten different pictures. Equal ones would
            // share an identifier and could not fill the eight places.
            desktop.customAppIcons.insert(
                id, store.assets().add(picture(QColor::fromHsv(i * 30, 200, 200)), u"i.png"_s).id);
            launchers.append(DockWidget { QUuid::createUuid(),
                                          u"appLauncher"_s,
                                          id,
                                          { { u"path"_s, QDir(m_applications).filePath(id + u".desktop"_s) },
                                            { u"apiKey"_s, u"k"_s },
                                            { u"Token"_s, u"t"_s } } });
        }
        // A plain folder names no application.
        launchers.append(DockWidget {
            QUuid::createUuid(), u"appLauncher"_s, u"Folder"_s, { { u"path"_s, m_data.path() } } });
        configuration.profiles.first().widgets = launchers;
        configuration.setDesktopOptions(desktop);
        configuration.style = u"lightGlass"_s;
        configuration.monochrome = true;
        store.setConfig(configuration);

        const Space space = store.makeSpace(u"Mine"_s, std::nullopt);
        QCOMPARE(space.images.size(), 8);
        QCOMPARE(space.appearance.backgroundImage, desktop.backgroundImage);
        // The background is placed first, so however many icons there are it is not the picture
        // left out.
        QCOMPARE(space.images.first().id, desktop.backgroundImage);
        for (int i = 0; i < 10; ++i) {
            const SpaceWidget &widget = space.widgets.at(i);
            QCOMPARE(widget.bundleIdentifier, u"org.example.App%1"_s.arg(i));
            // One place goes to the background, leaving seven: launchers 0 to 6 carry their icon,
            // 7 to 9 go without.
            QCOMPARE(widget.iconImage.has_value(), i < 7);
            // Neither the path nor a credential, in any case, leaves.
            QVERIFY(widget.options.isEmpty());
        }
        QCOMPARE(space.widgets.at(10).bundleIdentifier, std::nullopt);

        // Read back, it carries the same look and kinds, its pictures at most 1024 pixels wide.
        const SpacePreview preview
            = SpaceImport::read(QJsonDocument(space.toJson()).toJson(), DesktopEntry::applicationFolders());
        QCOMPARE(preview.space.appearance, space.appearance);
        QCOMPARE(preview.images.size(), 8);
        QCOMPARE(QImage::fromData(preview.images.value(*space.appearance.backgroundImage)).size(),
                 QSize(1024, 512));
        QStringList kinds;
        for (const SpaceWidget &widget : preview.space.widgets) {
            kinds.append(widget.kind);
        }
        // Ten applications and the folder launcher make eleven; reading drops none, not even the
        // one without an identifier.
        QCOMPARE(kinds, QStringList(11, u"appLauncher"_s));
        // Each identifier is found again because the reader searches the same XDG folders the
        // entries were written to.
        QVERIFY(preview.missingApplications.isEmpty());
        QVERIFY(preview.dropped.isEmpty());

        // Applied on another store, the look and the apps' icons come along.
        TestStore other;
        AppStore &receiver = other.create();
        receiver.applySpace(preview);
        QCOMPARE(receiver.config().style, u"lightGlass"_s);
        QVERIFY(receiver.config().monochrome);
        // Seven, not ten: the three icons that found no place in the Space cannot reach the
        // receiver.
        QCOMPARE(receiver.config().desktopOptions().customAppIcons.size(), 7);
        // Scaling gave the background new bytes and so another identifier, which is why its
        // presence is checked and not its value.
        QVERIFY(!receiver.config().desktopOptions().backgroundImage.isEmpty());
        // The path did not travel with the Space; the receiver finds it again from the
        // application's identifier.
        QCOMPARE(receiver.widgets().first().options.value(u"path"_s),
                 QDir(m_applications).filePath(u"org.example.App0.desktop"_s));
    }
};

// Starts an application object with GUI support, so on a machine without a display Qt needs a
// platform plugin such as "offscreen".
QTEST_MAIN(AppStoreSpacesTest)
#include "AppStoreSpacesTest.moc"
