#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Hands files, folders and desktop entries to the desktop. Every path that comes from the
// configuration, a Space, a drop, the shelf or a search reaches the desktop only through here,
// and this class alone decides what a click on it may do: only a desktop entry installed in
// one of the application folders is ever started; any other desktop entry, and any program,
// is shown in its folder. Nothing is ever run as shell text. Main thread only.
class Opener
{
public:
    // What opening a path does.
    enum class Action
    {
        // A folder: opened in the file manager.
        openFolder,
        // A desktop entry of the application folders: its application is started.
        launchEntry,
        // Anything that would start code (a program, a desktop entry from elsewhere): shown
        // selected in its folder, never run.
        reveal,
        // Anything else: opened in its default application.
        openDocument,
    };

    virtual ~Opener() = default;

    // The one decision, against the given application folders.
    static Action actionFor(const QString &path, const QStringList &applicationFolders);
    // The same against the XDG application folders of this session.
    static Action actionFor(const QString &path);

    // Opens a path the way a click on it should (actionFor).
    bool open(const QString &path);
    // Starts the application an installed desktop entry describes, handing it `files`; any
    // other path is opened as a click would (a desktop entry from elsewhere is only shown),
    // and one that is not there does nothing and gives false.
    bool launchEntry(const QString &entryPath, const QStringList &files);
    // Opens a folder in the file manager; a path that is not a folder is opened as a click
    // would, so that it can never be run from here either.
    bool openFolder(const QString &path);
    // Shows the item in the file manager by opening the folder that holds it.
    virtual bool reveal(const QString &path) = 0;
    // Told, with the folder, when an item could not be shown at all (no file manager took it and
    // the desktop could not open its folder either), so that the user hears of it.
    void whenUnshown(std::function<void(const QString &folder)> told) { m_unshown = std::move(told); }

    // Whether the path is a desktop entry: a regular file (links followed) whose name, or the
    // name it links to, ends in ".desktop" in any case, or whose content the desktop would
    // take for one.
    static bool isDesktopEntry(const QString &path);
    // Whether the path is a desktop entry that lies in one of the application folders: the
    // file itself (every link resolved), or the name as listed (its folders resolved, so that
    // ".." and linked folders count for where they really lead; the name itself may be a
    // link, as packaging tools install them).
    static bool isInstalledEntry(const QString &path, const QStringList &applicationFolders);
    // Whether a desktop would run the path when asked to open it: an executable regular file,
    // a desktop entry, or a file that desktops hand to a program loader (Windows programs and
    // installers, Java archives).
    static bool isProgram(const QString &path);

protected:
    void tellUnshown(const QString &folder) const
    {
        if (m_unshown) {
            m_unshown(folder);
        }
    }

    // The primitives, reached only once the decision above allows them.
    virtual bool openDocument(const QString &path) = 0;
    virtual bool openDirectory(const QString &path) = 0;
    virtual bool startEntry(const QString &entryPath, const QStringList &files) = 0;

private:
    bool perform(Action action, const QString &path, const QStringList &files);

    std::function<void(const QString &folder)> m_unshown;
};
