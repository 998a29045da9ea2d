/*
 * Turns Claude Code hook events into small JSON records and reads a folder of them back as the
 * value a widget shows. Making, encoding and writing a record all go through ClaudeHookRecord, so
 * the hook and this program share one format. A reading lists the file names first, then checks
 * and opens each one relative to the same open folder, drops what is too large, undecodable or out
 * of the age window, and sorts the rest newest first. The folder is not locked, so the steps allow
 * for files that change or vanish in between.
 */
#include "services/usage/ClaudeActivity.h"

#include "model/common/AtomicFile.h"
#include "model/common/FileDescriptor.h"
#include "model/time/ShortTime.h"
#include "model/usage/ClaudeHookRecord.h"
#include "platform/Clock.h"
#include "services/connection/ProviderData.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Why the activity folder could not be listed, as the user can act on it.
IoError claudeActivityFolderError(int error)
{
    switch (error) {
    case ENOENT:
        return IoError(u"The Claude activity folder does not exist yet. Install the hooks, then start a "
                       u"Claude Code session."_s);
    case ENOTDIR:
        return IoError(u"The Claude activity folder's path names a file, not a folder."_s);
    case EACCES:
    case EPERM:
        return IoError(u"The Claude activity folder may not be read. Check its permissions."_s);
    default:
        return IoError(u"The Claude activity folder could not be read."_s);
    }
}

// The whole of a small regular file that is not a link, or nothing.
std::optional<QByteArray> claudeActivityFileBytes(int folder, const char *name)
{
    // O_NOFOLLOW makes the open fail on a symbolic link. O_NONBLOCK keeps it from waiting for a
    // writer when the name is a FIFO, which the check below then refuses.
    const FileDescriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    // Checks the opened file and not its name, so what is checked is what is read, even if the
    // name was replaced since the caller looked at it.
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size >= ClaudeActivity::largestRecordFile) {
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = fd.readUpTo(ClaudeActivity::largestRecordFile);
    // A file that grew past the limit since fstat is skipped like a large one.
    if (bytes && bytes->size() >= ClaudeActivity::largestRecordFile) {
        return std::nullopt;
    }
    return bytes;
}

QString claudeActivityTime(const QDateTime &time)
{
    return ShortTime::text(time.toLocalTime().time());
}

QString claudeActivityHeadline(const ClaudeActivityRecord &latest, const QDateTime &now)
{
    // Age comes first: an old record says nothing about the present, whatever its state. The limit
    // is in seconds and msecsTo in milliseconds, hence the factor of 1,000.
    if (latest.time.msecsTo(now) >= ClaudeActivity::recentSeconds * 1000) {
        return u"No recent activity"_s;
    }
    if (latest.state == "permission"_L1) {
        return u"Awaiting permission"_s;
    }
    if (latest.state == "thinking"_L1) {
        return u"Thinking"_s;
    }
    if (latest.state == "tool"_L1) {
        return latest.tool.isEmpty() ? u"Using a tool"_s : latest.tool;
    }
    // Reached by "idle" and "ended", and by any state not named above.
    return u"Idle"_s;
}

// Anything but "idle" and "ended" counts, so a state unknown here is active too, as long as it is
// recent.
bool claudeActivityIsActive(const ClaudeActivityRecord &record, const QDateTime &now)
{
    return record.state != "idle"_L1 && record.state != "ended"_L1
        && record.time.msecsTo(now) < ClaudeActivity::recentSeconds * 1000;
}

} // namespace

QByteArray ClaudeActivityRecord::encoded() const
{
    return QByteArray::fromStdString(ClaudeHookRecord::encoded(
        session.toStdU16String(), state.toStdU16String(), tool.toStdU16String(), time.toMSecsSinceEpoch()));
}

// All four members must be there with the right type, or there is no record; further members are
// ignored.
std::optional<ClaudeActivityRecord> ClaudeActivityRecord::decoded(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue session = object.value("session"_L1);
    const QJsonValue state = object.value("state"_L1);
    const QJsonValue tool = object.value("tool"_L1);
    const QJsonValue time = object.value("time"_L1);
    if (!session.isString() || !state.isString() || !tool.isString() || !time.isDouble()) {
        return std::nullopt;
    }
    // The stored time counts seconds from an epoch that lies epochSeconds after 1970, so a stored
    // 0 becomes epochSeconds × 1,000 in Unix milliseconds.
    const double unixMilliseconds = (time.toDouble() + double(ClaudeHookRecord::epochSeconds)) * 1000.0;
    // Beyond the years a date can hold: not a record this program wrote.
    if (!std::isfinite(unixMilliseconds) || std::abs(unixMilliseconds) > 1e17) {
        return std::nullopt;
    }
    return ClaudeActivityRecord { session.toString(), state.toString(), tool.toString(),
                                  QDateTime::fromMSecsSinceEpoch(std::llround(unixMilliseconds), Qt::UTC) };
}

namespace ClaudeActivity {

const QMap<QString, QString> &states()
{
    // Built on the first call and shared afterwards; C++ makes the initialisation of a local
    // static safe when several threads arrive at once.
    static const QMap<QString, QString> table = [] {
        QMap<QString, QString> made;
        for (const auto &[event, state] : ClaudeHookRecord::states) {
            made.insert(QString::fromLatin1(event), QString::fromLatin1(state));
        }
        return made;
    }();
    return table;
}

// The event is written back to compact JSON because the hook's reader takes text. The record's
// time is the `now` given, not anything in the event; an event that is no object fails like an
// unsupported one.
ClaudeActivityRecord record(const QJsonValue &event, const QDateTime &now)
{
    // The hook's own reading of the event, so that both make the same record.
    const std::optional<ClaudeHookRecord::Record> made = event.isObject()
        ? ClaudeHookRecord::fromEvent(
            QJsonDocument(event.toObject()).toJson(QJsonDocument::Compact).toStdString())
        : std::nullopt;
    if (!made) {
        throw DomainError::invalid(u"Unsupported Claude activity event."_s);
    }
    return ClaudeActivityRecord { QString::fromStdString(made->session), QString::fromLatin1(made->state),
                                  QString::fromStdU16String(made->tool), now };
}

// The clock is passed as a function and so is read when the hook's code asks for it. The encoded
// folder name is a temporary that lives until the call returns, which is as long as the pointer is
// needed.
void writeEvent(int input, const QString &folder, Clock &clock)
{
    ClaudeHookRecord::writeEvent(input, QFile::encodeName(folder).constData(),
                                 [&clock] { return clock.now().toMSecsSinceEpoch(); });
}

RemoteValue read(const QString &folder, const QDateTime &now)
{
    const FileDescriptor directory(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) {
        throw claudeActivityFolderError(errno);
    }
    // The listing takes over its descriptor and closedir closes it, so it gets a duplicate; the
    // original stays open for the lookups below. If duplicating fails, fdopendir is given -1 and
    // fails in turn.
    DIR *listing = ::fdopendir(::fcntl(directory.get(), F_DUPFD_CLOEXEC, 0));
    if (!listing) {
        throw claudeActivityFolderError(errno);
    }
    QList<QByteArray> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // has to be zero before each call.
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        // Longer than the suffix itself: "a.json" is taken, a bare ".json" is not.
        if (name.size() > 5 && name.endsWith(".json")) {
            names.append(name);
        }
        // The work on the name may have set errno, which would make the end of the listing look
        // like a failure.
        errno = 0;
    }
    // Saved first, because closedir may change errno.
    const int listingError = errno;
    ::closedir(listing);
    if (listingError != 0) {
        throw claudeActivityFolderError(listingError);
    }

    QList<ClaudeActivityRecord> kept;
    for (const QByteArray &name : std::as_const(names)) {
        struct stat info;
        if (::fstatat(directory.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // A session's file replaced or removed since the listing is no longer there to read.
            if (errno == ENOENT) {
                continue;
            }
            throw claudeActivityFolderError(errno);
        }
        // Spares opening what would be refused anyway. The same tests run again on the opened
        // file, which may be another one by then.
        if (!S_ISREG(info.st_mode) || info.st_size >= largestRecordFile) {
            continue;
        }
        const std::optional<QByteArray> bytes = claudeActivityFileBytes(directory.get(), name.constData());
        const std::optional<ClaudeActivityRecord> found
            = bytes ? ClaudeActivityRecord::decoded(*bytes) : std::nullopt;
        // A file that cannot be read or decoded is passed over, so one bad record does not hide
        // the other sessions.
        if (!found) {
            continue;
        }
        const qint64 age = found->time.msecsTo(now);
        // A record from the future is dropped, as is one exactly as old as the window; an age of 0
        // is kept.
        if (age < 0 || age >= ageWindowSeconds * 1000) {
            continue;
        }
        kept.append(*found);
        // Counts only records that passed every test above, so old files do not use up the limit.
        // One too many fails the reading instead of showing part of the sessions.
        if (kept.size() > mostRecords) {
            throw DomainError::invalid(u"More than 1,000 active Claude sessions; activity is unavailable."_s);
        }
    }
    // Newest first, which the search below and the rows rely on. Records with equal times keep the
    // order in which the folder listed them.
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const ClaudeActivityRecord &a, const ClaudeActivityRecord &b) { return a.time > b.time; });

    // The first match is the newest active session. If one session ended 10 seconds ago and
    // another began thinking 20 seconds ago, both recent, the headline is "Thinking" and not
    // "Idle".
    const auto active = std::find_if(kept.cbegin(), kept.cend(), [&now](const ClaudeActivityRecord &r) {
        return claudeActivityIsActive(r, now);
    });
    // Points into the list, so the list must not change from here on. With no active session the
    // newest record stands in, and null means there is no record at all.
    const ClaudeActivityRecord *latest
        = active != kept.cend() ? &*active : (kept.isEmpty() ? nullptr : &kept.first());

    RemoteValue value;
    value.value = latest ? claudeActivityHeadline(*latest, now) : u"No activity yet"_s;
    value.subtitle = u"Claude Code \u00b7 local activity"_s;
    value.symbol = u"cloud.sun.fill"_s;
    value.detail = latest ? u"Last event "_s + claudeActivityTime(latest->time)
                          : u"Start a new Claude Code session after installing hooks."_s;
    value.updated = QDateTime::currentDateTimeUtc();
    // mid() stops at the end of the list, so fewer records simply give fewer rows. The rows go by
    // time alone, so the first one need not be the session in the headline.
    for (const ClaudeActivityRecord &shown : kept.mid(0, rowsShown)) {
        value.rows.append(ServiceRow {
            shown.session,
            ProviderData::capitalised(shown.state),
            (shown.tool.isEmpty() ? u"Session"_s : shown.tool) + u" \u00b7 "_s
                + claudeActivityTime(shown.time),
            std::nullopt,
        });
    }
    return value;
}

} // namespace ClaudeActivity
