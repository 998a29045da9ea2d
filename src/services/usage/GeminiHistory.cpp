/*
 * Adds up the tokens in Gemini CLI session recordings below a chosen folder and presents the
 * month's total as a widget value. fetch() picks the source; for Gemini, read() opens the folder,
 * GeminiWalk goes through the tree and decode() turns each accepted file into records. The walk
 * merges records by id across files, and LocalTokenTotals::of sums those of the current month and
 * day. The result is all or nothing: an exceeded limit, an unreadable folder, a changed file or an
 * invalid recording ends in an exception.
 */
#include "services/usage/GeminiHistory.h"

#include "model/common/CountText.h"
#include "model/common/DomainError.h"
#include "model/common/FileDescriptor.h"
#include "model/configuration/WidgetOption.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ProviderData.h"
#include "services/usage/LocalUsageDatabase.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Shared by the limits on depth, file count, file size and total bytes.
DomainError geminiLimit()
{
    return DomainError::invalid(
        u"The local history exceeds the refresh limit. Choose a smaller chat directory; no "
        "partial total is shown."_s);
}

// Used for a whole document and for each line of a JSON Lines file, so one malformed line fails
// the recording. A top-level array is passed on as an array, leaving its handling to
// ProviderData::object.
QJsonObject geminiObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DomainError::invalid(u"A Gemini session recording is not valid JSON."_s);
    }
    return ProviderData::object(document.isObject() ? QJsonValue(document.object())
                                                    : QJsonValue(document.array()));
}

// Why the chosen folder, or a recording in it, could not be looked at, as the user can act on it.
DomainError geminiFileError(int code, bool folder)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return DomainError::invalid(
            folder ? u"The chosen Gemini history folder no longer exists. Choose it again "
                     u"in the widget's settings."_s
                   : u"A Gemini recording went away while it was read. Refresh after the "
                     u"current response finishes."_s);
    case EACCES:
    case EPERM:
        return DomainError::invalid(
            folder ? u"The chosen Gemini history folder may not be read. Check its permissions."_s
                   : u"A Gemini recording may not be read. Check the permissions of the chosen "
                     u"folder."_s);
    default:
        return DomainError::invalid(folder ? u"The chosen Gemini history folder could not be read."_s
                                           : u"A Gemini recording could not be read."_s);
    }
}

// Nanoseconds since the epoch, so 2 s and 5 ns give 2000000005. Whole seconds would hide a change
// made within the same second.
qint64 geminiModified(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// The whole walk of one folder reading: what was kept, and what it has cost so far. Folders
// wait on a stack of their own rather than the call stack, so a deep tree costs one open listing
// per level and fails with the limit past `GeminiHistory::deepestFolder`.
class GeminiWalk
{
public:
    explicit GeminiWalk(const Cancellation *cancellation)
        : m_cancellation(cancellation)
    {
    }

    // Takes over `root`, whose path parts are `components`. Goes depth first: an entered folder is
    // listed to its end before its parent continues. Stops at the first folder that cannot be
    // listed and leaves walkFailed() set, which the caller must check before using the records.
    void walk(int root, const QStringList &components)
    {
        if (!enter(root, components)) {
            return;
        }
        while (!m_open.empty()) {
            Folder &folder = m_open.back();
            // readdir returns null both at the end and on failure; errno tells them apart only if
            // it was cleared before.
            errno = 0;
            const dirent *entry = ::readdir(folder.listing.get());
            if (!entry) {
                if (errno != 0) {
                    m_walkFailed = true;
                    return;
                }
                // Closes the finished listing; the next round goes on with the parent where it had
                // stopped.
                m_open.pop_back();
                continue;
            }
            // Copied, because the entry belongs to the listing and may be overwritten by its next
            // readdir.
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            // Done once per entry, so between files and not while one is being read or decoded.
            if (m_cancellation) {
                m_cancellation->check();
            }
            // `folder` may move when a folder is entered; visit copies what it needs first.
            visit(::dirfd(folder.listing.get()), name, entry->d_type, QStringList(folder.components));
            if (m_walkFailed) {
                return;
            }
        }
    }

    QList<LocalTokenRecord> records() const { return m_kept.values(); }
    int filesRead() const { return m_filesRead; }
    bool walkFailed() const { return m_walkFailed; }

private:
    struct Folder
    {
        // Owns the descriptor as well: closedir closes the one that fdopendir took over.
        std::unique_ptr<DIR, int (*)(DIR *)> listing;
        QStringList components;
    };

    // Starts listing the open folder `fd` (taking it over); false when it cannot be listed.
    bool enter(int fd, const QStringList &components)
    {
        DIR *listing = ::fdopendir(fd);
        // On failure fdopendir has not taken the descriptor, so it must be closed here.
        if (!listing) {
            ::close(fd);
            m_walkFailed = true;
            return false;
        }
        m_open.push_back(Folder { { listing, &::closedir }, components });
        return true;
    }

    // Handles one entry of the open folder: enters a directory, or reads a recording and merges
    // its records. Names are resolved against the folder's descriptor, so renaming a parent folder
    // during the walk does not lead elsewhere.
    void visit(int folder, const QByteArray &name, unsigned char type, const QStringList &components)
    {
        const QString text = QFile::decodeName(name);
        if (type == DT_DIR || type == DT_UNKNOWN) {
            struct stat info
            { };
            // Some file systems do not report the type with the entry, so it is asked for here. A
            // symbolic link is examined itself and therefore does not count as a directory.
            if (type == DT_UNKNOWN && ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                throw geminiFileError(errno, false);
            }
            if (type == DT_DIR || S_ISDIR(info.st_mode)) {
                // The chosen folder is the first open listing, so this counts levels below it.
                if (qsizetype(m_open.size()) > GeminiHistory::deepestFolder) {
                    throw geminiLimit();
                }
                const int inner
                    = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner < 0) {
                    // A folder that cannot be opened fails the whole walk instead of being
                    // skipped, since skipping it would give a total that is too low.
                    m_walkFailed = true;
                    return;
                }
                // The return value is not needed: a failure sets m_walkFailed, which walk() looks
                // at right after this call.
                enter(inner, components + QStringList { text });
                return;
            }
        }
        const qsizetype dot = text.lastIndexOf(u'.');
        // A leading dot starts a hidden name and no extension, so .json is passed over while
        // session-1.json is read. The comparison below is case-sensitive.
        const QStringView extension = dot > 0 ? QStringView(text).mid(dot + 1) : QStringView();
        if (extension != "json"_L1 && extension != "jsonl"_L1) {
            return;
        }
        // Accepts a file by its own name or by a folder named exactly chats anywhere above it. The
        // components begin with the full chosen path, so choosing a folder inside chats works as
        // well.
        if (!text.startsWith("session-"_L1) && !components.contains("chats"_L1)) {
            return;
        }
        struct stat before;
        if (::fstatat(folder, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
            throw geminiFileError(errno, false);
        }
        // Leaves out symbolic links, pipes and devices, whatever their extension.
        if (!S_ISREG(before.st_mode)) {
            return;
        }
        // Counted from the reported size before the file is opened, so an oversized history is
        // refused without reading the file that crosses the limit.
        m_bytesSeen += before.st_size;
        if (m_filesRead >= GeminiHistory::mostFiles || m_bytesSeen > GeminiHistory::mostBytes
            || before.st_size > GeminiHistory::largestFile) {
            throw geminiLimit();
        }
        const QByteArray bytes = contents(folder, name, before);
        const QList<LocalTokenRecord> decoded = GeminiHistory::decode(bytes, extension == "jsonl"_L1);
        const qint64 fileDate = geminiModified(before);
        for (const LocalTokenRecord &record : decoded) {
            // The same response may stand in several files. The copy from the file modified last
            // wins, whatever the order of the walk, and on equal times the one met later does.
            // Replacing it instead of adding keeps its tokens from counting twice.
            const auto date = m_dates.constFind(record.id);
            if (date == m_dates.cend() || fileDate >= *date) {
                m_kept.insert(record.id, record);
                m_dates.insert(record.id, fileDate);
            }
        }
        ++m_filesRead;
    }

    // The file's bytes, as long as it is the file met in the walk and did not change meanwhile.
    static QByteArray contents(int folder, const QByteArray &name, const struct stat &before)
    {
        // O_NOFOLLOW refuses a link put in place of the file since it was examined, and O_NONBLOCK
        // keeps the open from hanging if a pipe took its place.
        const FileDescriptor fd(
            ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd) {
            throw geminiFileError(errno, false);
        }
        // One byte past the size fstat gave tells a recording that grew since.
        const std::optional<QByteArray> read = fd.readUpTo(qsizetype(before.st_size) + 1);
        if (!read) {
            throw geminiFileError(errno, false);
        }
        const QByteArray &bytes = *read;
        struct stat after;
        if (::fstat(fd.get(), &after) != 0) {
            throw geminiFileError(errno, false);
        }
        // Identity, size and time must all match what was seen before the open. The byte count
        // covers growth during the read: a file of 100 bytes is read up to 101, and getting 101
        // refuses it.
        if (after.st_ino != before.st_ino || after.st_size != before.st_size
            || geminiModified(after) != geminiModified(before) || bytes.size() != before.st_size) {
            throw DomainError::invalid(
                u"A Gemini recording changed while it was read. Refresh after the current "
                "response finishes."_s);
        }
        return bytes;
    }

    // Borrowed and may be null; it must outlive the walk.
    const Cancellation *m_cancellation;
    // The chain of open folders from the chosen one down to the one being listed, which is last.
    std::vector<Folder> m_open;
    QHash<QString, LocalTokenRecord> m_kept;
    // For each id in m_kept, the modification time of the file its record came from; both maps are
    // written together.
    QHash<QString, qint64> m_dates;
    int m_filesRead = 0;
    qint64 m_bytesSeen = 0;
    bool m_walkFailed = false;
};

} // namespace

// Counts the records from the start of the month up to and including `now`; later ones are left
// out. Today's tokens are part of the month's sum.
LocalTokenTotals LocalTokenTotals::of(const QList<LocalTokenRecord> &records, const QDateTime &now,
                                      const QTimeZone &zone)
{
    // The calendar day is that of `zone`. At 23:30 UTC on the last day of a month, a zone two
    // hours ahead is already on the 1st, so its month began at 22:00 UTC.
    const QDate day = now.toTimeZone(zone).date();
    // Where a change of time skips midnight, the day starts at the first instant it has.
    const QDateTime monthStart = QDate(day.year(), day.month(), 1).startOfDay(zone);
    const QDateTime dayStart = day.startOfDay(zone);
    LocalTokenTotals totals;
    for (const LocalTokenRecord &record : records) {
        if (record.time < monthStart || record.time > now) {
            continue;
        }
        totals.month += record.tokens;
        ++totals.responses;
        if (record.time >= dayStart) {
            totals.today += record.tokens;
        }
    }
    return totals;
}

namespace GeminiHistory {

// Reads one recording, either a single document with a `messages` array or one JSON object per
// line with the session id on the first. Returns one record per response that has token counts,
// ordered by key; a structural fault throws for the whole recording.
QList<LocalTokenRecord> decode(const QByteArray &bytes, bool jsonLines)
{
    const DomainError unsupported = DomainError::invalid(u"Unsupported Gemini session recording."_s);
    QString session;
    QList<QJsonObject> responses;
    const auto isResponse = [](const QJsonObject &object) {
        const QJsonValue type = object.value("type"_L1);
        return type.isString() && type.toString() == "gemini"_L1;
    };
    if (jsonLines) {
        QList<QJsonObject> lines;
        qsizetype start = 0;
        while (start < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', start);
            // The last line may lack its newline and then runs to the end of the bytes.
            if (end < 0) {
                end = bytes.size();
            }
            // Empty lines are skipped, so the session id may come after leading blank lines.
            if (end > start) {
                lines.append(geminiObject(bytes.sliced(start, end - start)));
            }
            start = end + 1;
        }
        // The empty case is tested before first(), which must not be called on an empty list.
        const QJsonValue identity = lines.isEmpty() ? QJsonValue() : lines.first().value("sessionId"_L1);
        if (lines.isEmpty() || lines.first().isEmpty() || !identity.isString()) {
            throw unsupported;
        }
        session = identity.toString();
        std::copy_if(lines.cbegin(), lines.cend(), std::back_inserter(responses), isResponse);
    } else {
        const QJsonObject document = geminiObject(bytes);
        const QJsonValue messages = document.value("messages"_L1);
        if (!messages.isArray()) {
            throw unsupported;
        }
        for (const QJsonValue &message : messages.toArray()) {
            if (!message.isObject()) {
                throw unsupported;
            }
            if (isResponse(message.toObject())) {
                responses.append(message.toObject());
            }
        }
        const QJsonValue identity = document.value("sessionId"_L1);
        if (!identity.isString()) {
            throw DomainError::invalid(u"Gemini session identity is missing."_s);
        }
        session = identity.toString();
    }

    QMap<QString, LocalTokenRecord> records;
    for (const QJsonObject &response : std::as_const(responses)) {
        const QJsonValue id = response.value("id"_L1);
        const QJsonValue timestamp = response.value("timestamp"_L1);
        const std::optional<QDateTime> time
            = timestamp.isString() ? ProviderData::date(timestamp.toString()) : std::nullopt;
        // Checked before the tokens, so a response without an id or a readable time fails the
        // recording even if it has no count to add.
        if (!id.isString() || !time) {
            throw DomainError::invalid(u"Gemini returned an incomplete message record."_s);
        }
        const QJsonValue tokens = response.value("tokens"_L1);
        // A response without a token object adds no record and does not count as a response.
        if (!tokens.isObject()) {
            continue;
        }
        const double total = ProviderData::number(tokens, u"total"_s);
        if (total < 0) {
            throw DomainError::invalid(u"Invalid Gemini token count."_s);
        }
        // Message ids are made unique by their session: session s1 and message m2 give s1:m2. If a
        // key repeats within a recording, the later entry replaces the earlier one.
        const QString key = session + u':' + id.toString();
        records.insert(key, LocalTokenRecord { key, *time, total });
    }
    // QMap orders its keys with QString's comparison.
    return records.values();
}

// Checks the folder, walks it and builds the widget value. `cancellation` may be null.
RemoteValue read(const QString &folder, const QDateTime &now, const QTimeZone &zone,
                 const Cancellation *cancellation)
{
    const DomainError notAFolder = DomainError::invalid(u"Choose a local Gemini CLI chat directory."_s);
    // An empty path would walk the working folder.
    if (folder.isEmpty()) {
        throw notAFolder;
    }
    const QByteArray native = QFile::encodeName(folder);
    struct stat info;
    // lstat looks at the path itself, so a symbolic link to a folder is refused below as not being
    // a folder.
    if (::lstat(native.constData(), &info) != 0) {
        throw geminiFileError(errno, true);
    }
    if (!S_ISDIR(info.st_mode)) {
        throw notAFolder;
    }
    // O_DIRECTORY and O_NOFOLLOW repeat the check at the open, in case the path was replaced after
    // lstat.
    const int root = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) {
        throw DomainError::invalid(u"The selected folder cannot be read."_s);
    }
    GeminiWalk walk(cancellation);
    // The walk owns `root` from here on, so it is not closed in this function.
    walk.walk(root, QFile::decodeName(native).split(u'/', Qt::SkipEmptyParts));
    // Comes before the count of files, so a folder that could not be listed is not reported as one
    // without recordings.
    if (walk.walkFailed()) {
        throw DomainError::invalid(
            u"Part of the selected Gemini directory could not be read. No partial total is shown."_s);
    }
    if (walk.filesRead() == 0) {
        throw DomainError::invalid(u"No Gemini CLI session recordings were found in this folder."_s);
    }

    const LocalTokenTotals totals = LocalTokenTotals::of(walk.records(), now, zone);
    RemoteValue value;
    value.value = LocalUsageDatabase::formatted(totals.month);
    value.subtitle = u"Tokens this month \u00b7 local estimate"_s;
    value.symbol = u"cloud.sun.fill"_s;
    value.detail = u"Read from "_s
        + CountText::of(walk.filesRead(), u"Gemini CLI recording"_s, u"Gemini CLI recordings"_s)
        + u". This can include OAuth sessions and excludes usage from other tools. It "
          u"is "
          "not Google billing or a quota."_s;
    // Taken after the walk, while the totals are cut off at `now`.
    value.updated = QDateTime::currentDateTimeUtc();
    value.metrics = {
        ServiceMetric { u"Today"_s, LocalUsageDatabase::formatted(totals.today) },
        ServiceMetric { u"Responses this month"_s, QString::number(totals.responses) },
    };
    return value;
}

// A missing source option means Gemini CLI, and a value other than the two compared below ends up
// there as well.
RemoteValue fetch(const DockWidget &widget, const Cancellation *cancellation)
{
    const QString path = widget.options.value(WidgetOption::historyDirectory);
    const QString source = widget.options.value(WidgetOption::historySource, HistorySource::geminiCLI);
    // One instant and one zone are taken here and passed on, so the month and the day are judged
    // by the same clock reading.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (source == HistorySource::openCode) {
        return LocalUsageDatabase::openCode(path, now, zone, cancellation);
    }
    if (source == HistorySource::hermes) {
        return LocalUsageDatabase::hermes(path, cancellation);
    }
    return read(path, now, zone, cancellation);
}

} // namespace GeminiHistory
