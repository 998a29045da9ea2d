#pragma once

#include "model/AtomicFile.h"

#include <QByteArray>
#include <QString>

// A failed POSIX call, reported by its error number.
class PosixError : public IoError
{
public:
    explicit PosixError(int code);

    int code() const { return m_code; }

private:
    int m_code;
};

// The write behind every record of a change the program made to the outside world: when it
// returns, the new bytes and the folder entry that names them are on stable storage.
namespace DurableFile {

// Creates the file's folders, replaces the file in one rename, then flushes the file and its
// folder. A failed flush throws PosixError(EIO) whatever the call reported, and may come after
// the new content is already in place.
void write(const QByteArray &bytes, const QString &path);

} // namespace DurableFile
