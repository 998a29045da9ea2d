#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// Which item of which file system a folder is, read fresh from the file system.
struct FolderIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FolderIdentity &) const = default;
};

// The identity kept for a customized folder: enough to tell it from a folder that took its
// place, also when the file system has another device number after a restart.
struct SavedFolderIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    // The UUID of the file system, when the system names one.
    std::optional<QString> volume;
    // The birth time in seconds since 2001-01-01 00:00 UTC, when the file system keeps one.
    std::optional<double> created;

    bool operator==(const SavedFolderIdentity &) const = default;

    // The same folder: equal inodes, equal volumes (or devices when either has no volume), and
    // equal birth times when both have one.
    bool matches(const SavedFolderIdentity &other) const;
};

// A folder that was given an icon from the library.
struct CustomizedFolder
{
    QUuid id;
    // Absolute, as it was when the icon was applied.
    QString path;
    // Kept as read from an older file and written back; never used to find the folder.
    std::optional<QByteArray> bookmark;
    SavedFolderIdentity identity;
    std::optional<QString> iconID;
    std::optional<QString> iconName;
    // Seconds since 2001-01-01 00:00 UTC.
    double updated = 0;

    bool operator==(const CustomizedFolder &) const = default;
};

// customized-folders.json: { "folders": [...], "version": 1 }, newest first. Read and written
// with exact 64-bit integers, since device and inode numbers use the whole unsigned range.
namespace CustomizedFolderFile {

inline constexpr const char *fileName = "customized-folders.json";
inline constexpr qint64 version = 1;
// Seconds from 1970-01-01 to 2001-01-01, the epoch of the file's dates.
inline constexpr qint64 referenceEpoch = 978'307'200;
// Largest file read: thousands of folders, each with a long path and an old bookmark.
inline constexpr qint64 maximumBytes = 4'194'304;

// The records, or none when the text is not a readable list: not JSON, another version, a
// member of the wrong type, a malformed id, a repeated id, a path that is not absolute or holds a
// NUL, or a device or inode that is negative, fractional or beyond 2^64 − 1.
std::optional<QList<CustomizedFolder>> decode(const QByteArray &json);
// Pretty-printed with sorted keys; ids in upper case.
QByteArray encode(const QList<CustomizedFolder> &folders);

// Now in the file's dates.
double now();

} // namespace CustomizedFolderFile
