#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <variant>

class Cancellation;
struct sqlite3;

// Another program's SQLite database, opened strictly read-only: no link followed, no schema
// code trusted, no file written or created beside it (a database whose write-ahead log holds
// pages is read from a private copy), inside one read transaction, and bounded in waiting
// (250 ms for a lock), time (3 s for the whole handle, its copy included), rows (100,000) and
// text (16,000,000 bytes per statement). One handle per reading, on one thread; the only place
// that talks to SQLite.
class UsageDatabase
{
public:
    // A column value: an INTEGER or FLOAT as a number, a TEXT as text, anything else as null.
    using Value = std::variant<std::monostate, double, QString>;
    using Row = QList<Value>;

    static constexpr qint64 largestFile = 2'000'000'000;
    static constexpr int busyMilliseconds = 250;
    static constexpr int longestValue = 8'000'000;
    static constexpr int progressInterval = 1'000;
    static constexpr std::chrono::milliseconds budget { 3'000 };
    static constexpr qsizetype mostRows = 100'000;
    static constexpr qint64 mostTextBytes = 16'000'000;

    // Opens the database at `path`; throws DomainError (or the file system's IoError) and leaves
    // nothing open. A cancelled `cancellation` interrupts the running statement; reading ends
    // once `timeLimit` has passed since opening.
    explicit UsageDatabase(const QString &path, const Cancellation *cancellation = nullptr,
                           std::chrono::milliseconds timeLimit = budget);
    ~UsageDatabase();

    UsageDatabase(const UsageDatabase &) = delete;
    UsageDatabase &operator=(const UsageDatabase &) = delete;

    // Every row of the statement, or an error and none: never part of them.
    QList<Row> rows(const QString &sql);

private:
    static int progress(void *context);
    void close();
    // Copies the database and its log into a folder of this handle's own; the copy's path.
    QString privateCopy(const QByteArray &file);
    void copyFile(const QByteArray &from, const QByteArray &to) const;

    // Declared first: removed last.
    std::unique_ptr<QTemporaryDir> m_copy;
    sqlite3 *m_db = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    const Cancellation *m_cancellation;
};
