/*
 * Checks a cache of ICU date formatters keyed by pattern and time zone: which requests share one,
 * which entry leaves when it is full, and which events empty it. Tests compare cache.count() with
 * builds(), a counter of formatters built, to tell a hit from a rebuild. The cache watches zone
 * files in a temporary folder, which init() lays out afresh, so tests can change them without
 * touching the host's. The counter, the TZ variable, Qt's default locale and ICU's default zone
 * belong to the whole process, so initTestCase() sets them up and cleanup() puts the locale and
 * zone back.
 */
#include "model/time/DateFormatterCache.h"

#include "model/diagnostics/ProbeCounters.h"
#include "support/Files.h"
#include "support/LocaleVariables.h"
#include "support/MetaTypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <optional>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace {

// How a test changes a zone file, the ways the system and editors do it.
enum class ZoneFileChange
{
    // The path keeps the same file and only its content changes.
    writeInPlace,
    // The path gets a different file, so a watch tied to the old one would see nothing further.
    replaceByRename,
    repointLink,
    remove,
    // Carried out like replaceByRename; what differs is that the test removes the file before the
    // cache is built.
    create,
};

// Formatters built since the last reset while counting was on. The counter is shared, so a test
// resets it before measuring a single step.
qint64 builds()
{
    return ProbeCounters::shared().snapshot().value(u"dateFormatterBuild"_s);
}

// 2024-07-01 12:00 and 2024-01-15 12:00 UTC: one instant in summer time, one in winter time.
QDateTime summerNoon()
{
    return QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
}

QDateTime winterNoon()
{
    return QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
}

// QSaveFile writes to a temporary file, and commit() renames it over the path, which leaves a new
// file under the old name. The steps are chained, so a failed open or a short write stops before
// the commit and gives false.
bool replaceFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

// Points a symbolic link elsewhere the way timedatectl does: a new link renamed over the old one.
bool repointLink(const QString &link, const QString &target)
{
    const std::filesystem::path linkPath(link.toStdString());
    // The fresh link lies beside the old one, so the rename stays within one file system and swaps
    // the link in a single step, with no moment when the path is missing.
    const std::filesystem::path fresh(linkPath.string() + ".new");
    std::error_code error;
    std::filesystem::create_symlink(target.toStdString(), fresh, error);
    // The rename runs only if the link was made; otherwise the first error stays in place and the
    // function gives false.
    if (!error) {
        std::filesystem::rename(fresh, linkPath, error);
    }
    return !error;
}

} // namespace

class DateFormatterCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these three by name: initTestCase() runs once before the tests, init() and
    // cleanup() around each test, and around each row of a table. Every row thus starts with the
    // original zone files.
    void initTestCase();
    void init();
    void cleanup();

    void sharesFormattersByKey_data();
    void sharesFormattersByKey();
    void evictsOldestBuilt();
    void hitDoesNotRenew();
    void formatsInZone_data();
    void formatsInZone();
    void localeChangeEmptiesCache();
    void zoneFileChangeEmptiesCache_data();
    void zoneFileChangeEmptiesCache();
    void keepsWatchingReplacedFile_data();
    void keepsWatchingReplacedFile();
    void zoneChangeRedetectsDefaultZone();
    void abbreviatedDateWritesTheMonthAsAWord_data();
    void abbreviatedDateWritesTheMonthAsAWord();
    void followsTheUsersDateFormatsNotTheLanguage_data();
    void followsTheUsersDateFormatsNotTheLanguage();

private:
    bool applyChange(ZoneFileChange change, const QString &path, const QByteArray &content) const;
    QString zoneFile(const QString &name) const { return m_folder.filePath(name); }
    // The paths given to the cache to watch: one symbolic link and one plain file, so both kinds
    // of change can be tested.
    QStringList zoneFiles() const { return { zoneFile(u"localtime"_s), zoneFile(u"timezone"_s) }; }

    QTemporaryDir m_folder;
    // A default-constructed QLocale takes the default locale of that moment. As a member it is set
    // before any test changes the default, so cleanup() can return to it.
    QLocale m_startLocale;
};

void DateFormatterCacheTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Without this builds() would stay at 0, as the end of sharesFormattersByKey() shows.
    ProbeCounters::setEnabled(true);
    // A host zone of our own, so "the default zone" means the same on every machine.
    qputenv("TZ", "Asia/Tokyo");
    // ICU remembers its default zone once detected, so setting TZ is not enough: the zone is
    // detected again and made the default. adoptDefault() takes ownership of the object, so
    // nothing is deleted here.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
}

void DateFormatterCacheTest::init()
{
    QVERIFY(writeFile(zoneFile(u"Paris"_s), "TZif Paris"));
    QVERIFY(writeFile(zoneFile(u"Tokyo"_s), "TZif Tokyo"));
    // QFile::link() fails if the name is taken, so the link of the previous test goes first. The
    // result is not checked because the first time there is none to remove.
    QFile::remove(zoneFile(u"localtime"_s));
    QVERIFY(QFile::link(zoneFile(u"Paris"_s), zoneFile(u"localtime"_s)));
    QVERIFY(writeFile(zoneFile(u"timezone"_s), "Europe/Paris\n"));
    // Comes last, so that each test starts from zero builds.
    ProbeCounters::shared().reset();
}

void DateFormatterCacheTest::cleanup()
{
    QLocale::setDefault(m_startLocale);
    // TZ is still set to Tokyo, so this brings Tokyo back after a test that made Paris the
    // default.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
}

// Makes one kind of change and tells whether it worked. The content is used only by the kinds that
// write a file: removing ignores it, and re-pointing leads to the Tokyo file whatever is passed.
bool DateFormatterCacheTest::applyChange(ZoneFileChange change, const QString &path,
                                         const QByteArray &content) const
{
    switch (change) {
    case ZoneFileChange::writeInPlace:
        return writeFile(path, content);
    case ZoneFileChange::replaceByRename:
    case ZoneFileChange::create:
        return replaceFile(path, content);
    case ZoneFileChange::repointLink:
        return repointLink(path, zoneFile(u"Tokyo"_s));
    case ZoneFileChange::remove:
        return QFile::remove(path);
    }
    // Reached only by a value outside the enumeration, since the cases above cover each named one.
    return false;
}

void DateFormatterCacheTest::sharesFormattersByKey_data()
{
    QTest::addColumn<QString>("firstFormat");
    QTest::addColumn<std::optional<QString>>("firstZone");
    QTest::addColumn<QString>("secondFormat");
    QTest::addColumn<std::optional<QString>>("secondZone");
    QTest::addColumn<bool>("shared");

    const std::optional<QString> none;
    const std::optional<QString> paris = u"Europe/Paris"_s;
    const std::optional<QString> tokyo = u"Asia/Tokyo"_s;

    QTest::newRow("same format, no zone") << u"HH:mm"_s << none << u"HH:mm"_s << none << true;
    QTest::newRow("same format and zone") << u"HH:mm"_s << paris << u"HH:mm"_s << paris << true;
    QTest::newRow("zone and no zone") << u"HH:mm"_s << paris << u"HH:mm"_s << none << false;
    QTest::newRow("two zones") << u"HH:mm"_s << paris << u"HH:mm"_s << tokyo << false;
    QTest::newRow("two formats") << u"HH:mm"_s << none << u"H:mm"_s << none << false;
    // An empty zone name falls under the same key as no zone, so the second request is a hit.
    QTest::newRow("empty zone is no zone")
        << u"HH:mm"_s << std::optional<QString>(QString()) << u"HH:mm"_s << none << true;
}

void DateFormatterCacheTest::sharesFormattersByKey()
{
    QFETCH(QString, firstFormat);
    QFETCH(std::optional<QString>, firstZone);
    QFETCH(QString, secondFormat);
    QFETCH(std::optional<QString>, secondZone);
    QFETCH(bool, shared);

    DateFormatterCache cache(zoneFiles());
    const auto first = cache.formatter(firstFormat, firstZone);
    QCOMPARE(builds(), 1);
    const auto second = cache.formatter(secondFormat, secondZone);

    // Compares addresses, not content. The first formatter is still held here, so a new one cannot
    // take over its address and look shared.
    QCOMPARE(first.get() == second.get(), shared);
    QCOMPARE(builds(), shared ? 1 : 2);
    QCOMPARE(cache.count(), shared ? 1 : 2);
    QCOMPARE(second->pattern(), secondFormat);

    // A miss with counting off builds and counts nothing.
    ProbeCounters::setEnabled(false);
    ProbeCounters::shared().reset();
    const auto uncounted = cache.formatter(u"d MMM"_s, std::nullopt);
    // Turned on again before the comparisons, because the switch holds for the whole process and a
    // failed comparison leaves the test at once. Later tests would then count nothing.
    ProbeCounters::setEnabled(true);
    QCOMPARE(uncounted->pattern(), u"d MMM"_s);
    QCOMPARE(builds(), 0);
}

void DateFormatterCacheTest::evictsOldestBuilt()
{
    DateFormatterCache cache(zoneFiles());
    // The part in single quotes is literal text, so each number gives a different but valid
    // pattern, and thus a key of its own.
    const auto format = [](int i) { return u"'f%1' HH:mm"_s.arg(i); };

    const auto firstBuilt = cache.formatter(format(0));
    // Numbers 1 to limit, with number 0 built above, make limit + 1 patterns. That is one more
    // than fits, so building the last pushes out number 0.
    for (int i = 1; i <= DateFormatterCache::limit; ++i) {
        cache.formatter(format(i));
    }
    QCOMPARE(builds(), DateFormatterCache::limit + 1);
    QCOMPARE(cache.count(), DateFormatterCache::limit);

    ProbeCounters::shared().reset();
    // Still cached, so nothing is built. The hit does not protect it either: number 1 is now the
    // oldest built and leaves when number 0 is built again.
    cache.formatter(format(1));
    QCOMPARE(builds(), 0);

    const auto rebuilt = cache.formatter(format(0));
    QCOMPARE(builds(), 1);
    // The first formatter is still held, so a different address proves a new object.
    QVERIFY(rebuilt.get() != firstBuilt.get());
    QCOMPARE(cache.count(), DateFormatterCache::limit);

    // Building the first one again pushed out the second.
    cache.formatter(format(2));
    QCOMPARE(builds(), 1);
    cache.formatter(format(1));
    QCOMPARE(builds(), 2);
}

void DateFormatterCacheTest::hitDoesNotRenew()
{
    DateFormatterCache cache(zoneFiles());
    const auto clock = cache.formatter(u"HH:mm:ss"_s, u"Europe/Paris"_s);
    // The clock's formatter is asked for before each new tile. If hits renewed an entry it would
    // stay for good; by age of building it is the oldest, and the last tile pushes it out.
    for (int i = 0; i < DateFormatterCache::limit; ++i) {
        cache.formatter(u"HH:mm:ss"_s, u"Europe/Paris"_s);
        cache.formatter(u"'tile %1' HH:mm"_s.arg(i));
    }
    // One build for the clock and one per tile: the repeated clock requests in the loop were all
    // hits.
    QCOMPARE(builds(), DateFormatterCache::limit + 1);

    ProbeCounters::shared().reset();
    const auto again = cache.formatter(u"HH:mm:ss"_s, u"Europe/Paris"_s);
    QCOMPARE(builds(), 1);
    QVERIFY(again.get() != clock.get());
}

void DateFormatterCacheTest::formatsInZone_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<std::optional<QString>>("zone");
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("expected");

    const std::optional<QString> paris = u"Europe/Paris"_s;

    // Paris is two hours ahead of UTC in July and one in January, so the offset has to come from
    // the instant shown and not from the present day.
    QTest::newRow("Paris summer") << u"yyyy-MM-dd HH:mm"_s << paris << summerNoon() << u"2024-07-01 14:00"_s;
    QTest::newRow("Paris winter") << u"yyyy-MM-dd HH:mm"_s << paris << winterNoon() << u"2024-01-15 13:00"_s;
    QTest::newRow("half-hour zone") << u"yyyy-MM-dd HH:mm"_s << std::optional<QString>(u"Asia/Kolkata"_s)
                                    << summerNoon() << u"2024-07-01 17:30"_s;
    // This zone is 14 hours ahead: 12:00 + 14 = 26:00, which is 02:00 on the next day.
    QTest::newRow("zone crosses midnight")
        << u"yyyy-MM-dd HH:mm"_s << std::optional<QString>(u"Pacific/Kiritimati"_s) << summerNoon()
        << u"2024-07-02 02:00"_s;
    // No zone means ICU's default, Tokyo from initTestCase(), nine hours ahead: 12:00 becomes
    // 21:00.
    QTest::newRow("default zone") << u"yyyy-MM-dd HH:mm"_s << std::optional<QString>() << summerNoon()
                                  << u"2024-07-01 21:00"_s;
    // Without the quotes, the letters of "at" would be taken as pattern fields.
    QTest::newRow("names and quoted text")
        << u"EEEE d MMMM 'at' h a"_s << paris << summerNoon() << u"Monday 1 July at 2 PM"_s;
    // An invalid date and time gives empty text, not a made-up date.
    QTest::newRow("invalid instant") << u"yyyy-MM-dd HH:mm"_s << paris << QDateTime() << QString();
}

void DateFormatterCacheTest::formatsInZone()
{
    QFETCH(QString, format);
    QFETCH(std::optional<QString>, zone);
    QFETCH(QDateTime, instant);
    QFETCH(QString, expected);

    DateFormatterCache cache(zoneFiles());
    QCOMPARE(cache.formatter(format, zone)->format(instant), expected);
}

void DateFormatterCacheTest::localeChangeEmptiesCache()
{
    // The shared instance, since it is the one that must hear about locale changes.
    DateFormatterCache &cache = DateFormatterCache::shared();
    // This instance outlives the tests, so earlier entries are dropped before counting.
    cache.clear();
    const auto english = cache.formatter(u"EEEE"_s, u"Europe/Paris"_s);
    QCOMPARE(english->format(summerNoon()), u"Monday"_s);

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QEvent change(QEvent::LocaleChange);
    // QLocale::setDefault() sends no event of its own, so the test sends one. sendEvent() delivers
    // it before returning, which is why the count can be checked without waiting.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(cache.count(), 0);

    ProbeCounters::shared().reset();
    const auto german = cache.formatter(u"EEEE"_s, u"Europe/Paris"_s);
    QCOMPARE(builds(), 1);
    QCOMPARE(german->format(summerNoon()), u"Montag"_s);
    // The formatter handed out before keeps its locale.
    QCOMPARE(english->format(summerNoon()), u"Monday"_s);
}

void DateFormatterCacheTest::zoneFileChangeEmptiesCache_data()
{
    QTest::addColumn<ZoneFileChange>("change");
    QTest::addColumn<QString>("file");

    QTest::newRow("written in place") << ZoneFileChange::writeInPlace << u"timezone"_s;
    QTest::newRow("replaced by rename") << ZoneFileChange::replaceByRename << u"timezone"_s;
    QTest::newRow("link re-pointed") << ZoneFileChange::repointLink << u"localtime"_s;
    QTest::newRow("removed") << ZoneFileChange::remove << u"timezone"_s;
    QTest::newRow("created") << ZoneFileChange::create << u"timezone"_s;
}

void DateFormatterCacheTest::zoneFileChangeEmptiesCache()
{
    QFETCH(ZoneFileChange, change);
    QFETCH(QString, file);

    const QString path = zoneFile(file);
    if (change == ZoneFileChange::create) {
        // The file has to be gone before the cache is built, so that the cache starts out with a
        // path that does not exist yet.
        QVERIFY(QFile::remove(path));
    }
    DateFormatterCache cache(zoneFiles());
    cache.formatter(u"HH:mm"_s);
    cache.formatter(u"HH:mm"_s, u"Europe/Paris"_s);
    // One entry uses the default zone and one names its zone. Both must go, although only the
    // first depends on the host's zone.
    QCOMPARE(cache.count(), 2);

    QVERIFY(applyChange(change, path, "Asia/Tokyo\n"));
    // File notices arrive through the event loop. QTRY_COMPARE keeps it running until the count
    // matches or time runs out; a plain QCOMPARE would look too early.
    QTRY_COMPARE(cache.count(), 0);

    ProbeCounters::shared().reset();
    cache.formatter(u"HH:mm"_s);
    QCOMPARE(builds(), 1);
}

void DateFormatterCacheTest::keepsWatchingReplacedFile_data()
{
    QTest::addColumn<ZoneFileChange>("change");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fileAfterwards");

    QTest::newRow("file replaced by rename")
        << ZoneFileChange::replaceByRename << u"timezone"_s << u"timezone"_s;
    // Once the link is re-pointed, the file behind it is Tokyo, so the second edit is made there
    // and not through the link.
    QTest::newRow("link re-pointed") << ZoneFileChange::repointLink << u"localtime"_s << u"Tokyo"_s;
}

void DateFormatterCacheTest::keepsWatchingReplacedFile()
{
    QFETCH(ZoneFileChange, change);
    QFETCH(QString, file);
    QFETCH(QString, fileAfterwards);

    DateFormatterCache cache(zoneFiles());
    // The cache needs an entry first: with none the count would be 0 from the start, and the wait
    // below would prove nothing.
    cache.formatter(u"HH:mm"_s);
    QVERIFY(applyChange(change, zoneFile(file), "Asia/Tokyo\n"));
    QTRY_COMPARE(cache.count(), 0);

    // The watch must now be on the new file: an edit of it in place is seen too.
    cache.formatter(u"HH:mm"_s);
    QVERIFY(writeFile(zoneFile(fileAfterwards), "TZif Tokyo, updated"));
    QTRY_COMPARE(cache.count(), 0);
}

void DateFormatterCacheTest::zoneChangeRedetectsDefaultZone()
{
    DateFormatterCache cache(zoneFiles());
    // As if ICU had detected Paris before the host zone (Tokyo here) was set.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Paris"));
    // 14:00 is Paris time, which shows that the cache took ICU's current default and not the host
    // zone.
    QCOMPARE(cache.formatter(u"HH:mm"_s)->format(summerNoon()), u"14:00"_s);

    QVERIFY(writeFile(zoneFile(u"timezone"_s), "Asia/Tokyo\n"));
    QTRY_COMPARE(cache.count(), 0);

    // 21:00 is Tokyo time. Emptying the cache alone would build another Paris formatter, so the
    // change of file must also have made ICU detect the default zone again.
    QCOMPARE(cache.formatter(u"HH:mm"_s)->format(summerNoon()), u"21:00"_s);
}


void DateFormatterCacheTest::abbreviatedDateWritesTheMonthAsAWord_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << u"Jul 1, 2024, 2:00 PM"_s;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"1. Juli 2024, 14:00"_s;
    QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom) << u"1 Jul 2024, 14:00"_s;
}

void DateFormatterCacheTest::abbreviatedDateWritesTheMonthAsAWord()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    // Set before the pattern is asked for, because the order of day and month and the 12- or
    // 24-hour clock come from the locale.
    QLocale::setDefault(locale);
    DateFormatterCache cache(zoneFiles());
    QString shown = cache.formatter(cache.abbreviatedDateTimePattern(), u"Europe/Paris"_s)->format(summerNoon());
    // ICU puts a narrow no-break space before the day period.
    shown.replace(QChar(0x202F), u' ');
    QCOMPARE(shown, expected);
}

// Dates take the locale of LC_TIME, whatever language the texts are in.
void DateFormatterCacheTest::followsTheUsersDateFormatsNotTheLanguage_data()
{
    QTest::addColumn<QString>("variables");
    // The clock's date and short time.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");

    // LC_TIME is not set here, so dates fall back to LANG, while LC_MESSAGES affects only the
    // texts.
    QTest::newRow("German formats, English texts")
        << u"LANG=de_DE.UTF-8 LC_MESSAGES=en_US.UTF-8"_s << u"Mo., Juli 1"_s << u"14:00"_s;
    // LC_TIME wins over LANG for dates, and the French number setting must not leak into them.
    QTest::newRow("German dates, French numbers, English texts")
        << u"LANG=en_US.UTF-8 LC_TIME=de_DE.UTF-8 LC_NUMERIC=fr_FR.UTF-8"_s << u"Mo., Juli 1"_s << u"14:00"_s;
    // LC_ALL overrides the other variables, so the German LC_TIME has no effect.
    QTest::newRow("LC_ALL over LC_TIME")
        << u"LANG=de_DE.UTF-8 LC_TIME=de_DE.UTF-8 LC_ALL=en_US.UTF-8"_s << u"Mon, Jul 1"_s << u"2:00 PM"_s;
}

void DateFormatterCacheTest::followsTheUsersDateFormatsNotTheLanguage()
{
    QFETCH(QString, variables);
    QFETCH(QString, date);
    QFETCH(QString, time);
    // Must come before the cache is used, and has a name so that it lives until the end of the
    // test.
    const LocaleVariables set(variables);
    DateFormatterCache cache(zoneFiles());
    // The pattern is fixed, so the locale changes the words but not their order: German gives
    // "Mo., Juli 1". The time below takes its pattern from the locale as well.
    QCOMPARE(cache.formatter(u"EEE, MMM d"_s, u"Europe/Paris"_s)->format(summerNoon()), date);
    QString shown = cache.formatter(cache.shortTimePattern(), u"Europe/Paris"_s)->format(summerNoon());
    // ICU puts a narrow no-break space before the day period.
    shown.replace(QChar(0x202F), u' ');
    QCOMPARE(shown, time);
}

// No GUI is needed, but the QCoreApplication is: it receives the locale event and runs the event
// loop that brings the file notices.
QTEST_GUILESS_MAIN(DateFormatterCacheTest)
#include "DateFormatterCacheTest.moc"
