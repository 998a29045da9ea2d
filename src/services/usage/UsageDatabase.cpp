#include "services/usage/UsageDatabase.h"

#include "model/common/DomainError.h"
#include "model/common/FileDescriptor.h"
#include "services/connection/Cancellation.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

DomainError usageDatabaseTooLarge()
{
    return DomainError::invalid(u"Choose a local usage database smaller than 2 GB."_s);
}

DomainError usageDatabaseBusy()
{
    return DomainError::invalid(
        u"The usage database is busy, changed, or exceeded the read limit. Refresh after "
        "the active response finishes."_s);
}

// Why the chosen file could not be looked at, as the user can act on it.
DomainError usageDatabaseMissing(int code)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return DomainError::invalid(
            u"The selected usage database no longer exists. Choose it again in the widget's settings."_s);
    case EACCES:
    case EPERM:
        return DomainError::invalid(u"The selected usage database may not be read. Check its permissions."_s);
    default:
        return DomainError::invalid(u"The selected usage database is unavailable."_s);
    }
}

struct UsageDatabaseStatementEnd
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

// The part of a database file's header that tells its journal: 2 at offsets 18 and 19 is
// write-ahead logging.
bool usageDatabaseIsWal(const QByteArray &path)
{
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const std::optional<QByteArray> header = fd ? fd.readUpTo(20) : std::nullopt;
    return header && header->size() == 20 && (header->at(18) == 2 || header->at(19) == 2);
}

// Whether the write-ahead log beside the database holds pages not yet in the database itself.
bool usageDatabaseWalHoldsPages(const QByteArray &path)
{
    struct stat info;
    return ::lstat(QByteArray(path + "-wal").constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_size > 0;
}

// A URI that opens `path` as it stands: every byte but the unreserved ones and "/" escaped.
QByteArray usageDatabaseUri(const QByteArray &path, const char *parameters)
{
    return "file:" + path.toPercentEncoding("/") + parameters;
}

} // namespace

UsageDatabase::UsageDatabase(const QString &path, const Cancellation *cancellation,
                             std::chrono::milliseconds timeLimit)
    : m_deadline(std::chrono::steady_clock::now() + timeLimit)
    , m_cancellation(cancellation)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0) {
        throw usageDatabaseMissing(errno);
    }
    if (!S_ISREG(info.st_mode) || info.st_size > largestFile) {
        throw usageDatabaseTooLarge();
    }
    // Links in the folders above are the user's own layout; only the last component must not be one.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.constData(), nullptr), &std::free);
    if (!resolved) {
        throw DomainError::invalid(u"The selected usage database is unavailable."_s);
    }
    // Nothing may appear or change beside the other program's database. A reader of a database
    // with write-ahead logging writes its shared-memory file, and creates it and the log when
    // they are missing: with the log empty or gone the database is read as it stands
    // (immutable, so no file is made or touched); with pages in the log, from a private copy of
    // both. A rollback journal's reader only takes locks.
    const QByteArray file(resolved.get());
    QByteArray uri;
    if (!usageDatabaseIsWal(file)) {
        uri = usageDatabaseUri(file, "?mode=ro");
    } else if (!usageDatabaseWalHoldsPages(file)) {
        uri = usageDatabaseUri(file, "?mode=ro&immutable=1");
    } else {
        uri = usageDatabaseUri(QFile::encodeName(privateCopy(file)), "?mode=ro");
    }
    if (sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI,
                        nullptr)
        != SQLITE_OK) {
        close();
        throw DomainError::invalid(u"The selected usage database cannot be opened read-only."_s);
    }
    sqlite3_busy_timeout(m_db, busyMilliseconds);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, longestValue);
    sqlite3_progress_handler(m_db, progressInterval, &UsageDatabase::progress, this);
    try {
        rows(u"PRAGMA query_only=ON"_s);
        rows(u"PRAGMA trusted_schema=OFF"_s);
        rows(u"BEGIN"_s);
    } catch (...) {
        close();
        throw;
    }
}

QString UsageDatabase::privateCopy(const QByteArray &file)
{
    m_copy = std::make_unique<QTemporaryDir>();
    if (!m_copy->isValid()) {
        throw DomainError::invalid(u"The selected usage database is unavailable."_s);
    }
    const QString copied = m_copy->filePath(u"usage.db"_s);
    // The log first: pages a checkpoint moves into the database meanwhile are then in the
    // database's copy too.
    copyFile(QByteArray(file + "-wal"), QFile::encodeName(copied + u"-wal"_s));
    copyFile(file, QFile::encodeName(copied));
    return copied;
}

void UsageDatabase::copyFile(const QByteArray &from, const QByteArray &to) const
{
    const FileDescriptor source(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (!source || ::fstat(source.get(), &info) != 0) {
        throw usageDatabaseBusy();
    }
    if (!S_ISREG(info.st_mode) || info.st_size > largestFile) {
        throw usageDatabaseTooLarge();
    }
    const FileDescriptor target(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!target) {
        throw DomainError::invalid(u"The selected usage database is unavailable."_s);
    }
    // In slices, so that a cancellation or the time budget ends a long copy.
    constexpr size_t slice = 8 * 1024 * 1024;
    for (;;) {
        if (m_cancellation) {
            m_cancellation->check();
        }
        if (std::chrono::steady_clock::now() > m_deadline) {
            throw usageDatabaseBusy();
        }
        const ssize_t sent = ::sendfile(target.get(), source.get(), nullptr, slice);
        if (sent == 0) {
            return;
        }
        if (sent < 0 && errno != EINTR) {
            throw usageDatabaseBusy();
        }
    }
}

UsageDatabase::~UsageDatabase()
{
    close();
}

void UsageDatabase::close()
{
    if (m_db) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    // Closing ends the read transaction.
    sqlite3_close(m_db);
    m_db = nullptr;
}

int UsageDatabase::progress(void *context)
{
    const auto *handle = static_cast<const UsageDatabase *>(context);
    if (!handle) {
        return 1;
    }
    const bool cancelled = handle->m_cancellation && handle->m_cancellation->isCancelled();
    return cancelled || std::chrono::steady_clock::now() > handle->m_deadline ? 1 : 0;
}

QList<UsageDatabase::Row> UsageDatabase::rows(const QString &sql)
{
    if (m_cancellation) {
        m_cancellation->check();
    }
    sqlite3_stmt *prepared = nullptr;
    const int preparing = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &prepared, nullptr);
    if (preparing != SQLITE_OK) {
        sqlite3_finalize(prepared);
        // Preparing reads the schema, which another program may hold locked: that is no
        // schema of the wrong shape.
        // A hot journal, too: another program's write was cut short, or is under way, and only a
        // writer may finish it.
        const int primary = preparing & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT
            || sqlite3_extended_errcode(m_db) == SQLITE_READONLY_ROLLBACK) {
            throw usageDatabaseBusy();
        }
        throw DomainError::invalid(
            u"This usage database has an unsupported schema. No partial total is shown."_s);
    }
    const std::unique_ptr<sqlite3_stmt, UsageDatabaseStatementEnd> statement(prepared);
    QList<Row> result;
    qint64 textBytes = 0;
    for (;;) {
        const int stepped = sqlite3_step(statement.get());
        if (stepped == SQLITE_DONE) {
            return result;
        }
        if (stepped != SQLITE_ROW) {
            throw usageDatabaseBusy();
        }
        if (result.size() >= mostRows || std::chrono::steady_clock::now() > m_deadline) {
            throw DomainError::invalid(
                u"The usage history exceeds the refresh limit. No partial total is shown."_s);
        }
        const int columns = sqlite3_column_count(statement.get());
        Row row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement.get(), column)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(statement.get(), column));
                break;
            case SQLITE_TEXT: {
                const int size = sqlite3_column_bytes(statement.get(), column);
                textBytes += size;
                if (textBytes > mostTextBytes) {
                    throw DomainError::invalid(u"Usage metadata exceeds the refresh limit."_s);
                }
                const auto *text
                    = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), column));
                row.append(QString::fromUtf8(text, size));
                break;
            }
            default:
                row.append(std::monostate {});
                break;
            }
        }
        result.append(std::move(row));
    }
}
