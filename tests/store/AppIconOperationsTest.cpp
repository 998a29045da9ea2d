/*
 * Drives a store's icon and background operations and checks what they leave in the configuration,
 * in the asset folder on disk and in two caches shared by the whole process. Picture bytes are
 * stored under an identifier computed from them, and the configuration refers to that identifier,
 * so equal pictures share one file. When the last reference goes, a primary store moves the file
 * to the archive folder. Each test first calls create, which decides whether the store is primary,
 * and only then may read the configuration. The shared caches outlive a store and are emptied
 * before every test.
 */
#include "model/common/AtomicFile.h"
#include "model/common/DomainError.h"
#include "services/icons/AssetStore.h"
#include "services/icons/CustomAppIconCache.h"
#include "services/icons/DockBackgroundCache.h"
#include "store/AppStore.h"
#include "support/Pictures.h"
#include "support/TestStore.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

using IconOperation = std::function<void(AppStore &, const QByteArray &)>;
// Lets Qt Test carry the function in a data column and fetch it back by type.
Q_DECLARE_METATYPE(IconOperation)

namespace {

const QString dolphin = u"org.kde.dolphin"_s;
const QString konsole = u"org.kde.konsole"_s;

// Encodes afresh at each call, and the tests rely on getting identical bytes each time: the
// identifier is computed from them.
QByteArray red()
{
    return Pictures::png(Pictures::solid(64, 64, Qt::red));
}

QByteArray blue()
{
    return Pictures::png(Pictures::solid(64, 64, Qt::blue));
}

// Whether an identifier sorts before or after "assets.json" depends on its characters, so an
// expected list is sorted to match the order files() returns.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Only plain files are listed, so the Archive folder inside Assets is not counted. A folder that
// does not exist gives an empty list, so an empty archive and one never created look alike.
QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class AppIconOperationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void onePictureForTwoAppsIsStoredOnce();
    void onlyThePrimaryStoreArchives_data();
    void onlyThePrimaryStoreArchives();
    void replacedIconIsArchivedUnlessStillUsed();
    void refusedPictureChangesNothing_data();
    void refusedPictureChangesNothing();
    void resetWithoutIconStillAssigns();
    void backgroundPicture();
    void backgroundIsCheckedByItsHeaderAlone();
    void appIconShowsCustomIcon();

private:
    AppStore &create(bool primary);
    QString assetsFolder() const { return m_test->folder.filePath(u"Assets"_s); }
    QString archiveFolder() const { return m_test->folder.filePath(u"Assets/Archive"_s); }
    // Reads the current store, so create has to have run first.
    QMap<QString, QString> customIcons() const
    {
        return m_test->store->config().desktopOptions().customAppIcons;
    }

    std::unique_ptr<TestStore> m_test;
};

// Replacing the TestStore gives every test and data row a store and folder of its own. The caches
// need emptying by hand, because tests compare their absolute counts and would otherwise see
// images from earlier tests.
void AppIconOperationsTest::init()
{
    m_test = std::make_unique<TestStore>();
    QVERIFY(m_test->folder.isValid());
    CustomAppIconCache::shared().removeAll();
    DockBackgroundCache::shared().removeAll();
}

// The flag is written to the environment before the store is made from it. The reference belongs
// to m_test and is valid until the next init.
AppStore &AppIconOperationsTest::create(bool primary)
{
    m_test->environment.primary = primary;
    return m_test->create();
}

void AppIconOperationsTest::onePictureForTwoAppsIsStoredOnce()
{
    AppStore &store = create(true);

    store.setCustomIcon(red(), u"icon.png"_s, dolphin);
    // Another file name but the same bytes: the name plays no part in the identity, so no second
    // file appears.
    store.setCustomIcon(red(), u"same icon.png"_s, konsole);

    const QString id = AssetStore::identifier(red());
    QCOMPARE(customIcons(), (QMap<QString, QString> { { dolphin, id }, { konsole, id } }));
    QCOMPARE(store.assets().entries().size(), 1);
    // One picture for two apps, plus the index file.
    QCOMPARE(files(assetsFolder()), sorted({ id + u".png"_s, u"assets.json"_s }));

    // Still used by the other app: kept.
    store.resetCustomIcon(dolphin);
    QCOMPARE(store.assets().entries().size(), 1);
    QVERIFY(files(archiveFolder()).isEmpty());

    store.resetCustomIcon(konsole);
    QVERIFY(customIcons().isEmpty());
    QVERIFY(store.assets().entries().isEmpty());
    // With its last user gone the picture leaves the list, but its file is moved rather than
    // deleted.
    QCOMPARE(files(archiveFolder()), QStringList({ id + u".png"_s }));
}

void AppIconOperationsTest::onlyThePrimaryStoreArchives_data()
{
    QTest::addColumn<bool>("primary");
    QTest::addColumn<bool>("archived");

    // A store that is not primary drops its references like any other but leaves the files alone,
    // even when asked outright to collect them.
    QTest::newRow("the application's store") << true << true;
    QTest::newRow("a scratch store") << false << false;
}

void AppIconOperationsTest::onlyThePrimaryStoreArchives()
{
    QFETCH(bool, primary);
    QFETCH(bool, archived);

    AppStore &store = create(primary);
    store.setCustomIcon(red(), u"icon.png"_s, dolphin);
    store.setBackgroundImage(blue(), u"back.png"_s);
    store.resetCustomIcon(dolphin);
    store.clearBackgroundImage();
    store.collectUnusedAssets();

    QCOMPARE(store.assets().entries().isEmpty(), archived);
    QCOMPARE(files(archiveFolder()).size(), archived ? 2 : 0);
    // The primary store keeps only assets.json, its two pictures having moved to the archive. The
    // other keeps all three files.
    QCOMPARE(files(assetsFolder()).size(), archived ? 1 : 3);
}

void AppIconOperationsTest::replacedIconIsArchivedUnlessStillUsed()
{
    AppStore &store = create(true);
    const QString redId = AssetStore::identifier(red());
    const QString blueId = AssetStore::identifier(blue());
    store.setCustomIcon(red(), u"red.png"_s, dolphin);
    // The red picture now has two users, the icon and the background, and each is taken away in
    // turn below.
    store.setBackgroundImage(red(), u"red.png"_s);

    // The background still shows the old picture.
    store.setCustomIcon(blue(), u"blue.png"_s, dolphin);
    QCOMPARE(customIcons().value(dolphin), blueId);
    QVERIFY(files(archiveFolder()).isEmpty());

    store.setBackgroundImage(blue(), u"blue.png"_s);
    QCOMPARE(store.config().desktopOptions().backgroundImage, blueId);
    // Red lost its last user with this change, so only now is it archived.
    QCOMPARE(files(archiveFolder()), QStringList({ redId + u".png"_s }));
    // The icon and the background share the blue picture, which makes one entry.
    QCOMPARE(store.assets().entries().size(), 1);
}

void AppIconOperationsTest::refusedPictureChangesNothing_data()
{
    QTest::addColumn<IconOperation>("operation");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const IconOperation icon
        = [](AppStore &store, const QByteArray &bytes) { store.setCustomIcon(bytes, u"pic.png"_s, dolphin); };
    const IconOperation background
        = [](AppStore &store, const QByteArray &bytes) { store.setBackgroundImage(bytes, u"pic.png"_s); };
    // Half of the bytes keep a readable PNG header but lose part of the picture, so this is
    // recognised as an image and then fails to decode.
    const QByteArray truncated = red().left(red().size() / 2);
    // One byte more than 20 × 1024 × 1024 = 20'971'520. In decimal megabytes that is 20.97, shown
    // as 21, and a limit of 20 MiB rounds to the same figure, so the message names 21 MB twice.
    const QByteArray large = Pictures::pngOfSize(20'971'521);
    // The invisible characters around the file name are Unicode isolates, which keep a name in
    // another writing direction from reordering the sentence. The comparison is exact, so they
    // have to stay.
    const QString tooLarge = u"“\u2068pic.png\u2069” is 21 MB. The largest picture this keeps is 21 MB."_s;

    // The picture itself is good, so the empty app id is the only reason to refuse. The lambda is
    // wrapped explicitly because a data column takes exactly its declared type.
    QTest::newRow("icon for no app") << IconOperation([](AppStore &store, const QByteArray &bytes) {
        store.setCustomIcon(bytes, u"pic.png"_s, QString());
    }) << red() << u"That item can't have its icon changed."_s;
    QTest::newRow("icon, no picture") << icon << "text"_ba << u"That file couldn't be read as an image."_s;
    QTest::newRow("icon, damaged") << icon << truncated
                                   << u"That image couldn't be decoded. It may be damaged."_s;
    // Shaped without complaint, then refused by the picture store.
    QTest::newRow("icon, BMP")
        << icon << Pictures::encoded(Pictures::solid(64, 64, Qt::red), "BMP")
        << u"Windows BMP image isn't a picture format this keeps. Use PNG, JPEG or HEIC."_s;
    QTest::newRow("icon over the size limit") << icon << large << tooLarge;
    QTest::newRow("background, no picture")
        << background << "text"_ba << u"That file couldn't be read as an image."_s;
    // The header alone is read here: its chooser decodes the rest off the main thread.
    QTest::newRow("background, damaged header") << background << "\x89PNG\r\n\x1a\n"_ba + QByteArray(40, '\0')
                                                << u"That image couldn't be decoded. It may be damaged."_s;
    QTest::newRow("background over the size limit") << background << large << tooLarge;
}

void AppIconOperationsTest::refusedPictureChangesNothing()
{
    QFETCH(IconOperation, operation);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    AppStore &store = create(true);
    // Gives the store something to lose: an icon in the configuration, an entry on disk and, two
    // steps on, a rendered image in the cache.
    store.setCustomIcon(blue(), u"blue.png"_s, konsole);
    const DockConfiguration before = store.config();
    const QList<Asset> stored = store.assets().entries();
    QVERIFY(CustomAppIconCache::shared().icon(konsole, before, store.assets(), 32));
    // Created after the setup, so only a signal from the refused operation would count.
    QSignalSpy changed(&store, &AppStore::configChanged);

    try {
        operation(store, bytes);
        // Reached only if nothing was thrown. An operation that silently ignored a bad picture
        // would fail here too.
        QFAIL("the picture was accepted");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), message);
    }

    QCOMPARE(store.config(), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(store.assets().entries(), stored);
    // The image cached before the attempt is still there, so a refusal does not empty the cache
    // either.
    QCOMPARE(CustomAppIconCache::shared().imageCount(), 1);
}

void AppIconOperationsTest::resetWithoutIconStillAssigns()
{
    AppStore &store = create(true);
    store.setCustomIcon(red(), u"icon.png"_s, dolphin);
    // Fills the cache with one image and one looked-up identity, which the counts at the end
    // expect to find untouched.
    QVERIFY(!store.appIcon(u"/usr/share/applications/org.kde.dolphin.desktop"_s, 32).isNull());
    QSignalSpy changed(&store, &AppStore::configChanged);

    store.resetCustomIcon(konsole);

    // Assigned (a save follows), but nothing else happens: the caches keep what they hold.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(customIcons().size(), 1);
    QCOMPARE(CustomAppIconCache::shared().imageCount(), 1);
    QCOMPARE(CustomAppIconCache::shared().identityCount(), 1);
}

void AppIconOperationsTest::backgroundPicture()
{
    AppStore &store = create(true);
    // A configuration without desktop options gets the defaults with the picture.
    DockConfiguration bare = store.config();
    bare.desktop.reset();
    store.setConfig(bare);

    store.setBackgroundImage(red(), u"back.png"_s);
    const QString id = AssetStore::identifier(red());
    QVERIFY(store.config().desktop);
    QCOMPARE(store.config().desktop->backgroundImage, id);
    // The options were missing altogether, so setting the picture had to create them. The blur
    // shows that the other values are the usual defaults.
    QCOMPARE(store.config().desktop->backgroundBlur, DesktopOptions().backgroundBlur);
    // Renders once so that the cache holds something. Without it the zero after the next change
    // would prove nothing.
    QVERIFY(DockBackgroundCache::shared().image(id, 12, store.assets()));

    // Setting the background empties the cache of rendered backgrounds.
    store.setBackgroundImage(blue(), u"back2.png"_s);
    QCOMPARE(DockBackgroundCache::shared().count(), 0);
    QVERIFY(DockBackgroundCache::shared().image(AssetStore::identifier(blue()), 12, store.assets()));

    store.clearBackgroundImage();
    QVERIFY(store.config().desktop->backgroundImage.isEmpty());
    QCOMPARE(DockBackgroundCache::shared().count(), 0);
    // Neither picture has a user left: red went when blue replaced it, and blue with the clearing.
    QVERIFY(store.assets().entries().isEmpty());

    // Without a background picture clearing does nothing at all.
    QSignalSpy changed(&store, &AppStore::configChanged);
    store.clearBackgroundImage();
    QCOMPARE(changed.count(), 0);
}

void AppIconOperationsTest::backgroundIsCheckedByItsHeaderAlone()
{
    // A large picture takes a second to decode: the store, on the main thread, reads its header
    // and never its body, which its chooser has decoded on a worker.
    AppStore &store = create(true);
    const QByteArray damagedBody = Pictures::pngWithDamagedBody(Pictures::solid(64, 64, Qt::red));
    // No exception is expected: the header is intact, and the store does not look further. The
    // damage shows only when the picture is drawn.
    store.setBackgroundImage(damagedBody, u"back.png"_s);
    const QString id = AssetStore::identifier(damagedBody);
    QCOMPARE(store.config().desktopOptions().backgroundImage, id);
    QCOMPARE(store.assets().entries().size(), 1);

    // Drawn, it fails once and is not tried again at every redraw.
    QVERIFY(!DockBackgroundCache::shared().image(id, 0, store.assets()));
    QCOMPARE(DockBackgroundCache::shared().failures(), 1);
}

void AppIconOperationsTest::appIconShowsCustomIcon()
{
    AppStore &store = create(true);
    const QString entry = u"/usr/share/applications/org.kde.dolphin.desktop"_s;

    // Without custom icons the path is not even looked up.
    store.appIcon(entry, 32);
    QCOMPARE(CustomAppIconCache::shared().identityCount(), 0);

    store.setCustomIcon(red(), u"icon.png"_s, dolphin);
    const QImage custom = store.appIcon(entry, 32);
    // The size asked for is in logical units and the image is made at twice that, so 32 gives 64
    // by 64 pixels.
    QCOMPARE(custom.size(), QSize(64, 64));
    QCOMPARE(custom.devicePixelRatio(), 2.0);
    // Pixel positions count real pixels, so (32, 32) is the middle of the image.
    QCOMPARE(custom.pixel(32, 32), qRgb(255, 0, 0));

    RunningApp app;
    app.bundleIdentifier = dolphin;
    app.bundlePath = entry;
    QCOMPARE(store.appIcon(app, 32), custom);
    // The path still names the other app's entry, so the differing result shows that the
    // identifier of a running app takes precedence over its path.
    app.bundleIdentifier = konsole;
    QVERIFY(store.appIcon(app, 32) != custom);

    // An app without a desktop entry is known by its path.
    store.setCustomIcon(blue(), u"tool.png"_s, u"/opt/tool/tool"_s);
    // Size 16 gives 32 by 32 pixels, with (16, 16) in the middle.
    QCOMPARE(store.appIcon(u"/opt/tool/tool"_s, 16).pixel(16, 16), qRgb(0, 0, 255));
    // The whole path is the key: a program of the same file name in another folder does not get
    // the icon.
    QVERIFY(store.appIcon(u"/opt/moved/tool"_s, 16).pixel(16, 16) != qRgb(0, 0, 255));
}

QTEST_MAIN(AppIconOperationsTest)
#include "AppIconOperationsTest.moc"
