#pragma once

#include "model/common/DomainError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <functional>

// A file-system failure, carrying the system's description of it.
class IoError : public DomainError
{
public:
    explicit IoError(const QString &message);
};

// A failed POSIX call, reported by its error number.
class PosixError : public IoError
{
public:
    explicit PosixError(int code);

    int code() const { return m_code; }

private:
    int m_code;
};

// The one writer of files the program owns: the whole file is written aside with owner-only
// permissions and then renamed over the old one, so a reader sees either the old or the new
// file, and nobody else can read it at any moment.
namespace AtomicFile {

enum class Sync
{
    // The rename alone: enough for files the program can write again.
    none,
    // For records of changes made to the outside world: the folders are created, and when the
    // write returns the new bytes and the folder entry that names them are on stable storage.
    // A failed flush throws PosixError(EIO), possibly after the new content is in place.
    durable
};

// Creates the folder and every missing parent with `mode` (less the umask), owner-only unless
// asked otherwise, as the files written into them are; folders that exist keep theirs.
void makeFolders(const QString &folder, unsigned mode = 0700);

// Replaces the file at `path` with `bytes`, mode 0600 unless another is given (files of other
// programs keep theirs). A failure throws PosixError with the failing call's error number.
void write(const QString &path, const QByteArray &bytes, Sync sync = Sync::none, unsigned mode = 0600);

// As write, but never replaces: throws PosixError(EEXIST) when `path` exists, also when it
// appeared while the bytes were being written.
void create(const QString &path, const QByteArray &bytes, unsigned mode = 0600);

// Removes the temporary files a write interrupted by a crash left in `folder` (hidden files
// named after `fileName` with the writer's six-character suffix), never one that a write of this
// process has open; returns how many went.
int removeLeftovers(const QString &folder, const QString &fileName);

// As above for every file the writer writes in `folder`, whose names `ownName` holds for, and
// only for leftovers last changed before `before`, so that another program's write under way is
// never taken. A write of this process under way is never taken, whatever its time stamp.
// The folder is not entered through a link, and only regular files go, never a link. Waits for
// the disk: a folder that may be large is swept off the main thread.
int removeLeftovers(const QString &folder, const std::function<bool(QStringView name)> &ownName,
                    const QDateTime &before);

} // namespace AtomicFile
