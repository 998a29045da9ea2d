#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>
#include <optional>
#include <sys/stat.h>

// What may lie where the program expects a small regular file of its data folder or the file a
// user chose, made for real: each must be refused at once, never read or waited on.
namespace HostileFiles {

enum class Kind
{
    fifo,
    linkToZeroDevice,
    sparse2GB,
    folder,
};

// A file of `size` bytes at `path` that takes no room on disk; false when it cannot be made.
inline bool sparse(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Makes it at `path`, creating the folders above it; false when it cannot be made.
inline bool make(Kind kind, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return false;
    }
    switch (kind) {
    case Kind::fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Kind::linkToZeroDevice:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Kind::sparse2GB:
        return sparse(path, 2'000'000'000);
    case Kind::folder:
        return QDir().mkpath(path);
    }
    return false;
}

// The column "hostile" of the current _data table, and a row for each kind; a table may add
// rows of its own with none.
inline void addRows()
{
    QTest::addColumn<std::optional<Kind>>("hostile");
    QTest::newRow("FIFO") << std::optional(Kind::fifo);
    QTest::newRow("link to /dev/zero") << std::optional(Kind::linkToZeroDevice);
    QTest::newRow("2 GB sparse file") << std::optional(Kind::sparse2GB);
    QTest::newRow("folder") << std::optional(Kind::folder);
}

} // namespace HostileFiles
