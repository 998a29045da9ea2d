#pragma once

#include <QDateTime>
#include <QString>

// One kept picture; a value that never changes once made. Its identity is `id`.
struct Asset
{
    // SHA-256 of the picture's bytes as 64 lower-case hexadecimal digits.
    QString id;
    // The name shown for the picture: the cleaned file name it was added with. Names read back
    // from the index are taken as written.
    QString filename;
    // The type identifier of the picture's format, one of AssetStore::accepted().
    QString contentType;
    // Size in bytes, at least 1.
    qint64 bytes = 0;
    // When the picture was first stored, in whole seconds.
    QDateTime added;

    bool operator==(const Asset &) const = default;
};
