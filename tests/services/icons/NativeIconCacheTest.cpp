/*
 * Drives the icon cache through its file, app and process lookups, with the time supplied by the
 * test and a loader that records the paths it is given. Hits and misses then show in icon cache
 * keys, in the length of that record and in a shared probe counter. The later tests leave the
 * cache aside and call the static file loader on real files in temporary folders, where it has to
 * give a drawable icon whatever the path holds. Counting has to be switched on before the tests
 * that compare the counter with the loader's record.
 */
#include "services/icons/NativeIconCache.h"

#include "model/diagnostics/ProbeCounters.h"
#include "platform/RunningApp.h"
#include "support/FifoWatchdog.h"
#include "support/HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

// Lets a test table hold a launch time that may be absent. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The count runs on from test to test, so callers take a reading first and compare the difference.
qint64 iconLoads()
{
    return ProbeCounters::shared().snapshot().value(u"iconLoad"_s);
}

QImage filled(const QColor &color, int size = 16)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Samples the icon as it would be drawn. The pixmap may differ in size from the 16 x 16 asked for,
// so the middle is taken from the size that came back.
QColor centre(const QIcon &icon)
{
    const QImage image = icon.pixmap(16, 16).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Leaves the bundle path unset, which sends the cache to its per-process key; a test that wants
// the file key sets the path itself. Without `launchMs` the launch date stays unset too.
RunningApp process(qint32 pid, std::optional<qint64> launchMs, const QImage &icon = {})
{
    RunningApp app;
    app.pid = pid;
    if (launchMs) {
        app.launchDate = QDateTime::fromMSecsSinceEpoch(*launchMs, Qt::UTC);
    }
    app.icon = icon;
    return app;
}

// A cache on a clock the test moves, with a loader that counts its calls and gives a new
// icon object each time.
struct Fixture
{
    // In seconds. The cache reads it through a callback, so adding to it ages the entries at once.
    // It and `loaded` stand before `cache` so that they are built first and destroyed last.
    double now = 1000;
    QStringList loaded;
    NativeIconCache cache {
        [this] { return now; },
        [this](const QString &path) {
            loaded << path;
            // A fresh icon has a fresh cache key, so two equal keys prove that the second lookup
            // was answered without a load.
            return QIcon(QPixmap::fromImage(filled(Qt::darkCyan)));
        },
    };
};

} // namespace

class NativeIconCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entriesLiveSixtySeconds_data();
    void entriesLiveSixtySeconds();
    void keysPathsAsGiven();
    void appWithEntrySharesTheFileEntry();
    void processKeys_data();
    void processKeys();
    void appsWithoutEntryUseTheirOwnIcon();
    void keepsTheRecentEntries();
    void defaultLoaderAlwaysGivesAnIcon_data();
    void defaultLoaderAlwaysGivesAnIcon();
    void hostileIconFilesArePassedOver_data();
    void hostileIconFilesArePassedOver();

private:
    // Shared by the rows of the default loader test, so files written for one row are still there
    // for the next.
    QTemporaryDir m_folder;
};

void NativeIconCacheTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // With counting off the load counter stands still, and comparing it with the loader's calls in
    // entriesLiveSixtySeconds would fail.
    ProbeCounters::setEnabled(true);
}

void NativeIconCacheTest::entriesLiveSixtySeconds_data()
{
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("reloaded");

    QTest::newRow("at once") << 0.0 << false;
    QTest::newRow("59 s") << 59.0 << false;
    // The limit is exclusive: an entry loaded at 1000 still answers at 1059.999 and is loaded
    // again at 1060.
    QTest::newRow("just under 60 s") << 59.999 << false;
    QTest::newRow("60 s") << 60.0 << true;
    QTest::newRow("an hour") << 3600.0 << true;
}

void NativeIconCacheTest::entriesLiveSixtySeconds()
{
    QFETCH(double, elapsed);
    QFETCH(bool, reloaded);

    Fixture fixture;
    const qint64 loadsBefore = iconLoads();
    const QIcon first = fixture.cache.iconForFile(u"/usr/share/applications/viewer.desktop"_s);
    fixture.now += elapsed;
    const QIcon second = fixture.cache.iconForFile(u"/usr/share/applications/viewer.desktop"_s);

    QCOMPARE(second.cacheKey() != first.cacheKey(), reloaded);
    QCOMPARE(fixture.loaded.size(), reloaded ? 2 : 1);
    // The fixture's loader never touches the counter, so this shows that the cache counts the
    // loads itself.
    QCOMPARE(iconLoads() - loadsBefore, fixture.loaded.size());

    if (reloaded) {
        // A reloaded entry lives 60 s from its reload.
        fixture.now += 59;
        QCOMPARE(fixture.cache.iconForFile(u"/usr/share/applications/viewer.desktop"_s).cacheKey(),
                 second.cacheKey());
        QCOMPARE(fixture.loaded.size(), 2);
    }
}

void NativeIconCacheTest::keysPathsAsGiven()
{
    Fixture fixture;
    // Loaded with counting off: nothing counts.
    ProbeCounters::setEnabled(false);
    const qint64 loadsBefore = iconLoads();
    // Three spellings of one file give three loads, since paths are not normalised; the fourth
    // lookup repeats the first spelling and is a hit.
    for (const QString &path : { u"/opt/app/x.desktop"_s, u"/opt//app/x.desktop"_s, u"/opt/app/./x.desktop"_s,
                                 u"/opt/app/x.desktop"_s }) {
        fixture.cache.iconForFile(path);
    }
    // Switched back on before the first check, because a failing QCOMPARE returns at once and
    // would leave counting off for the tests that follow.
    ProbeCounters::setEnabled(true);
    QCOMPARE(iconLoads(), loadsBefore);
    QCOMPARE(fixture.loaded,
             QStringList({ u"/opt/app/x.desktop"_s, u"/opt//app/x.desktop"_s, u"/opt/app/./x.desktop"_s }));
}

void NativeIconCacheTest::appWithEntrySharesTheFileEntry()
{
    Fixture fixture;
    RunningApp app = process(412, 1'500'000);
    app.bundlePath = u"/usr/share/applications/viewer.desktop"_s;
    // The app's own icon is red, so the equal key below shows that the file entry goes before it.
    app.icon = filled(Qt::red);

    const QIcon fromFile = fixture.cache.iconForFile(app.bundlePath);
    fixture.now += 30;
    QCOMPARE(fixture.cache.icon(app).cacheKey(), fromFile.cacheKey());
    QCOMPARE(fixture.loaded, QStringList({ app.bundlePath }));

    // Looked up as an app first, the entry serves the file lookup too.
    app.bundlePath = u"/usr/share/applications/editor.desktop"_s;
    const QIcon fromApp = fixture.cache.icon(app);
    QCOMPARE(fixture.cache.iconForFile(app.bundlePath).cacheKey(), fromApp.cacheKey());
    QCOMPARE(fixture.loaded.size(), 2);
}

void NativeIconCacheTest::processKeys_data()
{
    QTest::addColumn<qint32>("pid");
    QTest::addColumn<std::optional<qint64>>("launchMs");
    QTest::addColumn<QString>("key");

    // The key holds the launch time in seconds: 1,500,250 ms becomes 1500.25. A whole number keeps
    // one decimal, as in 1500.0, and a missing date reads 0.0.
    QTest::newRow("fractional seconds") << 412 << std::optional<qint64>(1'500'250) << "process:412:1500.25";
    QTest::newRow("whole seconds") << 412 << std::optional<qint64>(1'500'000) << "process:412:1500.0";
    QTest::newRow("no launch date") << 412 << std::optional<qint64>() << "process:412:0.0";
    // Thirteen significant digits have to survive; Qt's default of six for a double would merge
    // launches that lie far apart.
    QTest::newRow("a recent launch") << 7 << std::optional<qint64>(1'700'000'000'123)
                                     << "process:7:1700000000.123";
}

void NativeIconCacheTest::processKeys()
{
    QFETCH(qint32, pid);
    QFETCH(std::optional<qint64>, launchMs);
    QFETCH(QString, key);

    QCOMPARE(NativeIconCache::processKey(process(pid, launchMs)), key);
}

void NativeIconCacheTest::appsWithoutEntryUseTheirOwnIcon()
{
    Fixture fixture;
    const qint64 loadsBefore = iconLoads();

    // One identifier, two launches: two entries.
    const QIcon earlier = fixture.cache.icon(process(412, 1'500'000, filled(Qt::red)));
    const QIcon later = fixture.cache.icon(process(412, 1'600'000, filled(Qt::blue)));
    QCOMPARE(centre(earlier), QColor(Qt::red));
    QCOMPARE(centre(later), QColor(Qt::blue));
    // The green icon offered here is ignored, because pid and launch time match the live entry
    // made with the red one.
    QCOMPARE(fixture.cache.icon(process(412, 1'500'000, filled(Qt::green))).cacheKey(), earlier.cacheKey());

    // An app without an icon gets the generic application icon rather than an empty slot, kept
    // for 60 s like any other.
    const QIcon generic = fixture.cache.icon(process(99, std::nullopt));
    QVERIFY(!generic.isNull());
    QVERIFY(!generic.pixmap(28, 28).isNull());
    // Every such app shares the one icon, whose pictures are then decoded once, also once the
    // entries have expired.
    QCOMPARE(fixture.cache.icon(process(100, std::nullopt)).cacheKey(), generic.cacheKey());
    // Now at 1059: the entry made for process 99 at 1000 still answers, although the app has since
    // got an icon of its own.
    fixture.now += 59;
    QCOMPARE(fixture.cache.icon(process(99, std::nullopt, filled(Qt::green))).cacheKey(), generic.cacheKey());
    // At 1060 that entry has reached its 60 s, so the green icon is taken up.
    fixture.now += 1;
    QCOMPARE(centre(fixture.cache.icon(process(99, std::nullopt, filled(Qt::green)))), QColor(Qt::green));
    fixture.now += 60;
    const QIcon renewed = fixture.cache.icon(process(101, std::nullopt));
    QCOMPARE(fixture.cache.icon(process(100, std::nullopt)).cacheKey(), renewed.cacheKey());

    // The app's own icon is no load.
    QVERIFY(fixture.loaded.isEmpty());
    QCOMPARE(iconLoads(), loadsBefore);
}

void NativeIconCacheTest::keepsTheRecentEntries()
{
    Fixture fixture;
    const auto path = [](int i) { return u"/apps/%1.desktop"_s.arg(i); };
    // Runs up to and including `capacity`, one path more than fits, so the last insertion pushes
    // out path 0. The clock stands still, so only the size limit can cause a reload.
    for (int i = 0; i <= NativeIconCache::capacity; ++i) {
        fixture.cache.iconForFile(path(i));
    }
    // The latest 256 are all still there; the oldest made room and is loaded again.
    for (int i = NativeIconCache::capacity; i >= 1; --i) {
        fixture.cache.iconForFile(path(i));
    }
    QCOMPARE(fixture.loaded.size(), NativeIconCache::capacity + 1);
    // Asked for last, since loading it again needs room in a full cache and would disturb the
    // check above.
    fixture.cache.iconForFile(path(0));
    QCOMPARE(fixture.loaded.size(), NativeIconCache::capacity + 2);
}

void NativeIconCacheTest::defaultLoaderAlwaysGivesAnIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // An invalid colour means that any drawable icon will do, as for the generic ones.
    QTest::addColumn<QColor>("colour");

    // The picture an entry names by path is the icon itself.
    QTest::newRow("entry naming a picture")
        << "picture.desktop"
        << "[Desktop Entry]\nType=Application\nName=P\nIcon=@PICTURE@\n"_ba << QColor(Qt::magenta);
    QTest::newRow("entry naming an unknown theme icon")
        << "unknown.desktop"
        << "[Desktop Entry]\nType=Application\nName=U\nIcon=halvorn-no-such-icon\n"_ba << QColor();
    QTest::newRow("entry naming a missing picture")
        << "missing.desktop"
        << "[Desktop Entry]\nType=Application\nName=M\nIcon=/nonexistent/icon.png\n"_ba << QColor();
    QTest::newRow("text file") << "notes.txt"
                               << "hello"_ba << QColor();
    QTest::newRow("folder") << "folder" << QByteArray() << QColor();
    QTest::newRow("missing file") << "absent.bin" << QByteArray() << QColor();
}

void NativeIconCacheTest::defaultLoaderAlwaysGivesAnIcon()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QColor, colour);

    const QString picture = m_folder.filePath(u"picture.png"_s);
    QVERIFY(filled(Qt::magenta, 64).save(picture));
    const QString path = m_folder.filePath(name);
    // A row with empty content writes no file, so "absent.bin" stays missing; only the name
    // "folder" makes a directory.
    if (name == u"folder"_s) {
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isEmpty()) {
        // Goes out of scope at the end of this block, which flushes and closes it before the
        // loader reads the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(content).replace("@PICTURE@", picture.toUtf8()));
    }

    const QIcon icon = NativeIconCache::loadFileIcon(path);
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(28, 28).isNull());
    if (colour.isValid()) {
        QCOMPARE(centre(icon), colour);
    }
}

void NativeIconCacheTest::hostileIconFilesArePassedOver_data()
{
    QTest::addColumn<HostileFiles::Kind>("hostile");
    QTest::addColumn<bool>("themed");

    const std::pair<const char *, HostileFiles::Kind> kinds[] {
        { "FIFO", HostileFiles::Kind::fifo },
        { "link to /dev/zero", HostileFiles::Kind::linkToZeroDevice },
        { "2 GB sparse file", HostileFiles::Kind::sparse2GB },
        { "folder", HostileFiles::Kind::folder },
    };
    // Each kind gives two rows, as the hostile file can be reached by its absolute path or by an
    // icon name looked up in the theme.
    for (const auto &[label, kind] : kinds) {
        QTest::addRow("%s named by path", label) << kind << false;
        QTest::addRow("%s in the user's icon theme", label) << kind << true;
    }
}

// An entry's icon may be anything a user's folders hold: it is passed over at once, the generic
// icon drawn in its place, as the dock's tiles and the command bar draw it.
void NativeIconCacheTest::hostileIconFilesArePassedOver()
{
    QFETCH(HostileFiles::Kind, hostile);
    QFETCH(bool, themed);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // A name of its own in each row, so that no cache of an earlier row answers.
    static int row = 0;
    const QString name = u"halvorn-hostile-"_s + QString::number(++row);
    const QString icons = home.filePath(u"icons"_s);
    const QString picture
        = themed ? icons + u"/hicolor/48x48/apps/"_s + name + u".png"_s : home.filePath(name + u".png"_s);
    QVERIFY(HostileFiles::make(hostile, picture));
    // These settings hold for the whole process and each row has its own home folder, so they are
    // set again every time, with the user's icons ahead of the system's.
    QIcon::setThemeSearchPaths({ icons, u"/usr/share/icons"_s });
    QIcon::setThemeName(u"hicolor"_s);
    const QString entry = home.filePath(u"app.desktop"_s);
    QFile file(entry);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Hostile\nIcon=" + (themed ? name : picture).toUtf8()
               + "\n");
    // `file` lives until the end of the test, so without this the text could still sit in its
    // buffer when the loader opens the entry.
    file.close();

    // Started before the load and kept through the painting, because a QIcon may open its file
    // only when it is drawn.
    const FifoWatchdog watchdog({ picture }, std::chrono::seconds(5));
    const QIcon icon = NativeIconCache::loadFileIcon(entry);
    QImage drawn(48, 48, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    icon.paint(&painter, drawn.rect(), Qt::AlignCenter);
    painter.end();
    QVERIFY2(!watchdog.fired(), "the icon was waited for");
    // The image started out transparent, so a visible middle pixel proves that something was
    // painted.
    QVERIFY(drawn.pixelColor(24, 24).alpha() > 0);
}

QTEST_MAIN(NativeIconCacheTest)
#include "NativeIconCacheTest.moc"
