#include "services/usage/ClaudeActivity.h"

#include "model/AtomicFile.h"
#include "model/FileDescriptor.h"
#include "services/connection/ProviderData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// 2001-01-01 00:00:00 UTC in Unix seconds: record times count from there.
constexpr qint64 claudeActivityEpoch = 978'307'200;
constexpr int claudeActivityToolLength = 100;
constexpr qsizetype claudeActivityChunk = 8'192;

QString claudeActivitySystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The first `count` user-perceived characters.
QString claudeActivityCut(const QString &text, int count)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++seen == count) {
            return text.left(graphemes.position());
        }
    }
    return text;
}

// The whole of a small regular file that is not a link, or nothing.
std::optional<QByteArray> claudeActivityFileBytes(int folder, const char *name)
{
    const FileDescriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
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
    return QLocale().toString(time.toLocalTime().time(), QLocale::ShortFormat);
}

QString claudeActivityHeadline(const ClaudeActivityRecord &latest, const QDateTime &now)
{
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
    return u"Idle"_s;
}

bool claudeActivityIsActive(const ClaudeActivityRecord &record, const QDateTime &now)
{
    return record.state != "idle"_L1 && record.state != "ended"_L1
        && record.time.msecsTo(now) < ClaudeActivity::recentSeconds * 1000;
}

} // namespace

QByteArray ClaudeActivityRecord::encoded() const
{
    const double seconds = static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0 - claudeActivityEpoch;
    const QJsonObject object {
        { u"session"_s, session },
        { u"state"_s, state },
        { u"tool"_s, tool },
        { u"time"_s, seconds },
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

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
    const double unixMilliseconds = (time.toDouble() + claudeActivityEpoch) * 1000.0;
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
    static const QMap<QString, QString> table {
        { u"SessionStart"_s, u"idle"_s },
        { u"UserPromptSubmit"_s, u"thinking"_s },
        { u"PreToolUse"_s, u"tool"_s },
        { u"PostToolUse"_s, u"thinking"_s },
        { u"PostToolUseFailure"_s, u"thinking"_s },
        { u"PermissionRequest"_s, u"permission"_s },
        { u"Stop"_s, u"idle"_s },
        { u"StopFailure"_s, u"idle"_s },
        { u"SessionEnd"_s, u"ended"_s },
    };
    return table;
}

ClaudeActivityRecord record(const QJsonValue &event, const QDateTime &now)
{
    const auto unsupported = [] { return DomainError::invalid(u"Unsupported Claude activity event."_s); };
    if (!event.isObject()) {
        throw unsupported();
    }
    const QJsonObject object = event.toObject();
    const QJsonValue session = object.value("session_id"_L1);
    const QJsonValue name = object.value("hook_event_name"_L1);
    if (!session.isString() || session.toString().isEmpty() || !name.isString()) {
        throw unsupported();
    }
    const auto state = states().constFind(name.toString());
    if (state == states().cend()) {
        throw unsupported();
    }
    const QJsonValue tool = object.value("tool_name"_L1);
    return ClaudeActivityRecord {
        QString::fromLatin1(
            QCryptographicHash::hash(session.toString().toUtf8(), QCryptographicHash::Sha256).toHex()),
        *state,
        tool.isString() ? claudeActivityCut(tool.toString(), claudeActivityToolLength) : QString(),
        now,
    };
}

void writeEvent(int input, const QString &folder, const QDateTime &now)
{
    QByteArray buffer;
    QByteArray chunk(claudeActivityChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(input, chunk.data(), static_cast<size_t>(chunk.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return;
        }
        if (got == 0) {
            break;
        }
        buffer.append(chunk.constData(), got);
        if (buffer.size() > largestEvent) {
            return;
        }
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(buffer, &error);
    if (error.error != QJsonParseError::NoError) {
        return;
    }
    try {
        const ClaudeActivityRecord made
            = record(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), now);
        AtomicFile::makeFolders(folder, 0700);
        // The writer creates the file 0600 before a byte of it is written.
        AtomicFile::write(QDir(folder).filePath(made.session + ".json"_L1), made.encoded());
    } catch (const std::exception &) {
        // Nobody hears from the hook: Claude Code runs it without waiting.
    }
}

RemoteValue read(const QString &folder, const QDateTime &now)
{
    const FileDescriptor directory(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) {
        throw IoError(claudeActivitySystemError(errno));
    }
    DIR *listing = ::fdopendir(::fcntl(directory.get(), F_DUPFD_CLOEXEC, 0));
    if (!listing) {
        throw IoError(claudeActivitySystemError(errno));
    }
    QList<QByteArray> names;
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.size() > 5 && name.endsWith(".json")) {
            names.append(name);
        }
        errno = 0;
    }
    const int listingError = errno;
    ::closedir(listing);
    if (listingError != 0) {
        throw IoError(claudeActivitySystemError(listingError));
    }

    QList<ClaudeActivityRecord> kept;
    for (const QByteArray &name : std::as_const(names)) {
        struct stat info;
        if (::fstatat(directory.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            throw IoError(claudeActivitySystemError(errno));
        }
        if (!S_ISREG(info.st_mode) || info.st_size >= largestRecordFile) {
            continue;
        }
        const std::optional<QByteArray> bytes = claudeActivityFileBytes(directory.get(), name.constData());
        const std::optional<ClaudeActivityRecord> found
            = bytes ? ClaudeActivityRecord::decoded(*bytes) : std::nullopt;
        if (!found) {
            continue;
        }
        const qint64 age = found->time.msecsTo(now);
        if (age < 0 || age >= ageWindowSeconds * 1000) {
            continue;
        }
        kept.append(*found);
        if (kept.size() > mostRecords) {
            throw DomainError::invalid(u"More than 1,000 active Claude sessions; activity is unavailable."_s);
        }
    }
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const ClaudeActivityRecord &a, const ClaudeActivityRecord &b) { return a.time > b.time; });

    const auto active = std::find_if(kept.cbegin(), kept.cend(), [&now](const ClaudeActivityRecord &r) {
        return claudeActivityIsActive(r, now);
    });
    const ClaudeActivityRecord *latest
        = active != kept.cend() ? &*active : (kept.isEmpty() ? nullptr : &kept.first());

    RemoteValue value;
    value.value = latest ? claudeActivityHeadline(*latest, now) : u"No activity yet"_s;
    value.subtitle = u"Claude Code \u00b7 local activity"_s;
    value.symbol = u"cloud.sun.fill"_s;
    value.detail = latest ? u"Last event "_s + claudeActivityTime(latest->time)
                          : u"Start a new Claude Code session after installing hooks."_s;
    value.updated = QDateTime::currentDateTimeUtc();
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
