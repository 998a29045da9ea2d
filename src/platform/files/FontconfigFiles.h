#pragma once

#include <QList>
#include <QString>

// The files fontconfig reads for this user, followed as its settings name them: the user's
// settings files and every file and folder they include, the font folders they and fontconfig's
// own settings name (into their subfolders, as fontconfig scans them) and the folders of its
// caches; and, when the environment names settings of its own in place of the system's, those
// and everything they name. Each is looked at without being opened; a settings file is read only
// once it proved a small regular file. Font and cache folders that only the system may change
// are not walked. The walk is bounded in depth and count: what lies beyond its bounds, and a
// settings file that does not read as XML, cannot be checked.
namespace FontconfigFiles {

struct Folders
{
    QString home;
    QString configHome;
    QString dataHome;
    QString cacheHome;
};

// What the environment tells fontconfig to read in place of the system's settings: a settings
// file (FONTCONFIG_FILE), the folders it and relative includes are looked for in
// (FONTCONFIG_PATH, separated by colons) and a folder every path is taken inside
// (FONTCONFIG_SYSROOT); each empty when unset.
struct Environment
{
    QString file;
    QString path;
    QString sysroot;

    bool isEmpty() const { return file.isEmpty() && path.isEmpty() && sysroot.isEmpty(); }
    static Environment current();
};

// A file that cannot be read safely, or what could not be checked; `why` is a clause
// ("is a FIFO").
struct Finding
{
    QString path;
    QString why;
};

// What keeps fontconfig from reading the user's files safely, in the order found; none when it
// may read them. `environment` says where relative includes are looked for.
QList<Finding> unsafe(const Folders &folders, const Environment &environment = {});

// What keeps fontconfig from reading the settings the environment names, and what they name,
// safely; none when it may, or when the environment names none.
QList<Finding> unsafeNamed(const Folders &folders, const Environment &environment);

} // namespace FontconfigFiles
