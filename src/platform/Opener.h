#pragma once

#include <QString>
#include <QStringList>

// Hands files, folders and desktop entries to the desktop. Paths that come from the
// configuration, a Space or a drop reach the desktop only through here, and only as files and
// desktop entries: nothing is ever run as shell text. Main thread only.
class Opener
{
public:
    virtual ~Opener() = default;

    // Opens a document in its default application. A program is not a document: it is shown
    // in its folder instead of being run.
    virtual bool openFile(const QString &path) = 0;
    // Opens a folder in the file manager.
    virtual bool openFolder(const QString &path) = 0;
    // Shows the item in the file manager by opening the folder that holds it.
    virtual bool reveal(const QString &path) = 0;
    // Starts the application a desktop entry describes, handing it `files`; false when the
    // entry cannot be read or its command line is broken.
    virtual bool launchEntry(const QString &entryPath, const QStringList &files) = 0;

    // Opens a path the way a click on it should: a folder in the file manager, a desktop entry
    // by launching it, a program by showing it in its folder (never by running it), anything
    // else in its default application. Links are followed to decide.
    bool open(const QString &path);

    // Whether opening the path would start code: an executable regular file, or a desktop
    // entry (which only launchEntry may start).
    static bool isProgram(const QString &path);
    static bool isDesktopEntry(const QString &path);
};
