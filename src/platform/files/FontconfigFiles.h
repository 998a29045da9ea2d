#pragma once

#include <QList>
#include <QString>

// The files fontconfig reads for this user, followed as its settings name them: the user's
// settings files and every file and folder they include, the font folders they and fontconfig's
// own settings name (into their subfolders, as fontconfig scans them) and the folders of its
// caches. Each is looked at without being opened; a settings file is read only once it proved a
// small regular file. The walk is bounded in depth and count: what lies beyond its bounds, and a
// settings file that does not read as XML, cannot be checked.
namespace FontconfigFiles {

struct Folders
{
    QString home;
    QString configHome;
    QString dataHome;
    QString cacheHome;
};

// A file that cannot be read safely, or what could not be checked; `why` is a clause
// ("is a FIFO").
struct Finding
{
    QString path;
    QString why;
};

// What keeps fontconfig from reading the user's files safely, in the order found; none when it
// may read them.
QList<Finding> unsafe(const Folders &folders);

} // namespace FontconfigFiles
