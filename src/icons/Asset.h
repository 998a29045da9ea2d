#pragma once

#include <QDateTime>
#include <QString>

// One kept picture; its identity is `id`.
struct Asset
{
    // SHA-256 of the picture's bytes as 64 lower-case hexadecimal digits.
    QString id;
    // The name shown for the picture: the cleaned file name it was added with, never empty.
    QString filename;
    // Size in bytes, at least 1.
    qint64 bytes = 0;
    // When the picture was first stored.
    QDateTime added;

    bool operator==(const Asset &) const = default;
};
