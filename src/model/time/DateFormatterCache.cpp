/*
 * Builds ICU date formatters and shares them by pattern and zone until the locale or the system
 * zone changes. A lookup builds on a miss, and the locale's style patterns are kept beside the
 * formatters and dropped with them. A locale change arrives through an event filter on the
 * application, a zone change through a file watcher whose reports are checked against the last
 * known state of the zone files. On a real zone change ICU's default zone is replaced first, then
 * the cache is emptied, then zoneChanged is emitted, so that listeners asking again get formatters
 * for the new zone.
 */
#include "model/time/DateFormatterCache.h"

#include "model/common/UserLocale.h"
#include "model/diagnostics/ProbeCounters.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>
#include <limits>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// Zone files are a few kilobytes; anything beyond this is not one and need not be compared whole.
constexpr qint64 zoneFileReadLimit = 64 * 1024;

icu::UnicodeString toIcu(const QString &text)
{
    // ICU counts in 32 bits and Qt in 64: without the cap a huge length could turn negative in the
    // cast.
    const auto length
        = static_cast<int32_t>(std::min<qsizetype>(text.size(), std::numeric_limits<int32_t>::max()));
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), length);
}

// The ICU locale of the user's dates and times.
icu::Locale currentIcuLocale()
{
    return icu::Locale(UserLocale::icuId(UserLocale::Category::time).constData());
}

// Used both for the cache key and for building, so that an empty zone and no zone share one entry
// and one meaning.
bool hasZone(const std::optional<QString> &zone)
{
    return zone.has_value() && !zone->isEmpty();
}

// The pattern of one of ICU's styles, or the fallback when it has none.
QString stylePattern(icu::DateFormat *style, const QString &fallback)
{
    ProbeCounters::bump(Probe::dateFormatterBuild);
    // Owned before the cast, so that a format of another class is freed too. A null style stays
    // null through the cast and ends in the fallback.
    const std::unique_ptr<icu::DateFormat> owned(style);
    auto *simple = dynamic_cast<icu::SimpleDateFormat *>(owned.get());
    icu::UnicodeString pattern;
    if (simple) {
        simple->toPattern(pattern);
    }
    return pattern.isEmpty() ? fallback : QString::fromUtf16(pattern.getBuffer(), pattern.length());
}

// The locale's own pattern for a skeleton of fields ("yMMMdjmm"), or the fallback when it has none.
QString skeletonPattern(const QString &skeleton, const QString &fallback)
{
    ProbeCounters::bump(Probe::dateFormatterBuild);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(currentIcuLocale(), status));
    if (U_FAILURE(status) || !generator) {
        return fallback;
    }
    // The generator puts the fields in the locale's order; "j" in a skeleton asks for the hour
    // cycle the locale prefers.
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    return U_FAILURE(status) || pattern.isEmpty() ? fallback
                                                  : QString::fromUtf16(pattern.getBuffer(), pattern.length());
}

} // namespace

DateFormatter::DateFormatter(const QString &pattern, const std::optional<QString> &zone)
    : m_pattern(pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), currentIcuLocale(), status);
    // ICU reports a bad pattern through the status, not by throwing. m_format then stays null, and
    // format() answers with empty text.
    if (U_FAILURE(status)) {
        return;
    }
    if (hasZone(zone)) {
        // The format takes ownership of the zone. An id ICU does not know yields a zone that
        // behaves as GMT, not an error.
        format->adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(*zone)));
    }
    m_format = std::move(format);
}

// Defined here because the header only declares SimpleDateFormat, and the unique_ptr needs the
// complete type to delete it.
DateFormatter::~DateFormatter() = default;

QString DateFormatter::format(const QDateTime &instant) const
{
    if (!m_format || !instant.isValid()) {
        return {};
    }
    icu::UnicodeString text;
    // UDate is a count of milliseconds since 1970, as Qt's value is, so nothing is scaled.
    m_format->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), text);
    return QString::fromUtf16(text.getBuffer(), text.length());
}

// Built on the first call, which must come after the application object exists: the constructor
// installs its event filter only then.
DateFormatterCache &DateFormatterCache::shared()
{
    static DateFormatterCache instance({ QStringLiteral("/etc/localtime"), QStringLiteral("/etc/timezone") });
    return instance;
}

DateFormatterCache::DateFormatterCache(const QStringList &zoneFiles, QObject *parent)
    : QObject(parent)
    , m_zoneFiles(zoneFiles)
    , m_watcher(new QFileSystemWatcher(this))
{
    if (auto *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &DateFormatterCache::timeZoneChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &DateFormatterCache::timeZoneChanged);
    // Watches come before the first reading. The other way round, a change between the two would
    // raise no signal and leave an outdated state to compare with.
    watchZoneFiles();
    m_zoneState = zoneFilesState();
}

// The shared instance is a static and may outlive the application object, hence the test for null.
DateFormatterCache::~DateFormatterCache()
{
    if (auto *application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

std::shared_ptr<const DateFormatter> DateFormatterCache::formatter(const QString &format,
                                                                   const std::optional<QString> &zone)
{
    // The control character keeps pattern and zone apart: pattern "H" with zone "X" and pattern
    // "HX" without a zone would otherwise get the same key.
    QString key = format + QChar(0x0001);
    if (hasZone(zone)) {
        key += *zone;
    }
    // A hit does not move the key in m_order, so eviction goes by when a formatter was built, not
    // by when it was last used.
    if (const auto found = m_formatters.constFind(key); found != m_formatters.constEnd()) {
        return found.value();
    }

    ProbeCounters::bump(Probe::dateFormatterBuild);
    auto built = std::make_shared<const DateFormatter>(format, zone);
    m_formatters.insert(key, built);
    // m_order holds the same keys as the hash, in order of building. The 65th key pushes out the
    // first, leaving 64; callers that still hold the dropped formatter keep it alive.
    m_order.append(key);
    if (m_order.size() > limit) {
        m_formatters.remove(m_order.takeFirst());
    }
    return built;
}

QString DateFormatterCache::shortTimePattern()
{
    if (!m_shortTimePattern) {
        m_shortTimePattern
            = stylePattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, currentIcuLocale()),
                           QStringLiteral("HH:mm"));
    }
    return *m_shortTimePattern;
}

QString DateFormatterCache::abbreviatedDateTimePattern()
{
    if (!m_abbreviatedDateTimePattern) {
        // The month as an abbreviated word with the day and year, then the locale's short time:
        // "Dec 15, 2026, 4:19 PM", "15. Dez. 2026, 16:19".
        m_abbreviatedDateTimePattern
            = skeletonPattern(QStringLiteral("yMMMdjmm"), QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return *m_abbreviatedDateTimePattern;
}

QString DateFormatterCache::abbreviatedDatePattern()
{
    if (!m_abbreviatedDatePattern) {
        m_abbreviatedDatePattern = skeletonPattern(QStringLiteral("yMMMd"), QStringLiteral("yyyy-MM-dd"));
    }
    return *m_abbreviatedDatePattern;
}

// Formatters already handed out live on with their old locale and zone, so callers must ask again.
// The zone state stays, as it describes the files and not the cache.
void DateFormatterCache::clear()
{
    m_formatters.clear();
    m_order.clear();
    m_shortTimePattern.reset();
    m_abbreviatedDateTimePattern.reset();
    m_abbreviatedDatePattern.reset();
}

bool DateFormatterCache::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance()) {
        clear();
    }
    // The event is only observed and goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

void DateFormatterCache::timeZoneChanged()
{
    // Done even when the state turns out equal: a file replaced by one with the same content has
    // still lost its watch.
    watchZoneFiles();
    QByteArray state = zoneFilesState();
    if (state == m_zoneState) {
        return;
    }
    m_zoneState = std::move(state);
    // ICU keeps the default zone it detected first; make it look again.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
    clear();
    Q_EMIT zoneChanged();
}

void DateFormatterCache::watchZoneFiles()
{
    // A file watch stays on the file it was set on: after a replacement, or with a link (a watch
    // follows it) after re-pointing, it would watch the old file. So every file is watched anew.
    if (const QStringList stale = m_watcher->files(); !stale.isEmpty()) {
        m_watcher->removePaths(stale);
    }
    const QStringList watchedFolders = m_watcher->directories();
    QStringList wanted;
    for (const QString &file : m_zoneFiles) {
        const QFileInfo info(file);
        // A missing file cannot be watched; the watch on its folder reports when it appears.
        if (info.exists()) {
            wanted.append(file);
        }
        const QString folder = info.absolutePath();
        // Folder watches are kept from earlier calls, and two files in one folder, such as /etc,
        // add it only once.
        if (!watchedFolders.contains(folder) && !wanted.contains(folder) && QFileInfo(folder).isDir()) {
            wanted.append(folder);
        }
    }
    if (!wanted.isEmpty()) {
        m_watcher->addPaths(wanted);
    }
}

// Covers each file's link target, whether it opens, and its first 64 KiB. The target makes
// re-pointing count even between files of equal content, and the flag tells an unreadable file
// from an empty one.
QByteArray DateFormatterCache::zoneFilesState() const
{
    QByteArray state;
    QDataStream stream(&state, QIODevice::WriteOnly);
    for (const QString &path : m_zoneFiles) {
        QFile file(path);
        const bool readable = file.open(QIODevice::ReadOnly);
        stream << QFileInfo(path).symLinkTarget() << readable;
        if (readable) {
            stream << file.read(zoneFileReadLimit);
        }
    }
    return state;
}
