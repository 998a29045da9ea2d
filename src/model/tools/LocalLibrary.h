#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// One file of a local folder listing.
struct LocalLibraryItem
{
    QUrl url;
    // Invalid when the file system reports no date: such a file counts as the oldest.
    QDateTime modified;
    qint64 bytes = 0;

    // The file's path; a listing never holds two items for one.
    QString id() const { return url.toLocalFile(); }
    bool operator==(const LocalLibraryItem &) const = default;
};

// The regular files of one folder whose extension is in a set, newest first. Reads only;
// blocking, safe on any thread.
namespace LocalLibrary {

// Direct entries only, hidden ones skipped; `extensions` holds lower-case extensions without the
// dot, compared with the entry's extension in lower case. Equal dates are ordered by file name,
// code point by code point after canonical normalisation. A folder that cannot be listed gives
// an empty list.
QList<LocalLibraryItem> list(const QString &folder, const QSet<QString> &extensions);

} // namespace LocalLibrary
