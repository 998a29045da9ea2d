#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// A file-system failure, carrying the system's description of it.
class IoError : public std::runtime_error
{
public:
    explicit IoError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Writes of files the program owns: the whole file is written aside with owner-only
// permissions and then renamed over the old one, so a reader sees either the old or the new
// file, and nobody else can read it at any moment.
namespace AtomicFile {

enum class Sync
{
    none,
    durable
};

// Creates the folder and every missing parent, with the default permissions.
void makeFolders(const QString &folder);

// Replaces the file at `path` with `bytes`, mode 0600. With Sync::durable the new file and
// its folder are flushed to disk before returning.
void write(const QString &path, const QByteArray &bytes, Sync sync = Sync::none);

} // namespace AtomicFile
