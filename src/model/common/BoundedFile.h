#pragma once

#include "model/common/FileDescriptor.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The one reader of files from the data folder or from a user's choice. The file is opened
// without waiting (a FIFO with no writer never stalls the open) and checked as opened, so
// nothing can be put in its place in between: only a regular file is read, never a device, a
// FIFO, a socket or a folder, and never more than the caller's limit, however large the file
// says it is or grows while it is read. It may still wait on a slow disk: a caller whose limit
// is large reads off the main thread. Safe on any thread.
namespace BoundedFile {

// Why nothing was read.
enum class Refusal
{
    // Nothing is at the path.
    missing,
    // A FIFO, a device, a socket, a folder, or a link where links are refused.
    notAFile,
    // Larger than the limit.
    tooLarge,
    // It could not be opened or read; `error` tells why.
    unreadable,
};

// Whether a symbolic link at the path itself is followed.
enum class Links
{
    follow,
    refuse,
};

struct Result
{
    QByteArray bytes;
    // None when the bytes are the whole file.
    std::optional<Refusal> refusal;
    // The file's size as found: for a file too large, how large it is (at least what was read
    // of it, for a file that says it is smaller).
    qint64 size = 0;
    // The limit the file was read within.
    qint64 limit = 0;
    // The errno of a failed open or read.
    int error = 0;

    explicit operator bool() const { return !refusal; }
};

Result read(const QString &path, qint64 limit, Links links = Links::follow);

// The file opened and checked as `read` checks it, but not read: for a reader that maps the file
// or opens it again by its descriptor (/proc/self/fd), so that what it reads is the file checked.
struct Opened
{
    // Open only when the file may be read.
    FileDescriptor file { -1 };
    // The refusal, or the file's size (`bytes` stays empty).
    Result result;
};

Opened open(const QString &path, qint64 limit, Links links = Links::follow);

// Why `subject` (a noun phrase such as "that file") was not read, as a clause for the user to
// end a sentence with, without its full stop: never a system's error text. Empty when it was read.
QString reason(const Result &result, const QString &subject);

} // namespace BoundedFile
