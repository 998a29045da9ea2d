#pragma once

#include "platform/files/FontconfigFiles.h"

#include <QString>
#include <QStringList>
#include <optional>

// The desktop's files in the user's folders that Qt and the libraries it loads read by
// themselves, plainly: Qt's logging rules and dialog settings, the KDE and GTK settings its
// platform theme reads, the application lists GLib keeps, and fontconfig's settings, fonts and
// caches. A FIFO at one of them would hold the program for good, a link to /dev/zero or a huge
// file would be read without end. The guard checks them once, first thing, before any of those
// libraries starts, and sets aside from their sight each one that is not a regular file of a
// sensible size:
// - the configuration folder's: while the application object is made, which is when Qt, its
//   platform theme and its settings take the folder, XDG_CONFIG_HOME names a view of the user's
//   folder made of links to everything in it but the files set aside. The environment is put
//   back as soon as the object exists, so programs started later see the user's own folder.
// - fontconfig's, with what the user's font settings name (FontconfigFiles): fontconfig leaves the
//   user's own settings, fonts and caches aside for this run, also when one could not be checked.
//   Settings the environment names in place of the system's (FONTCONFIG_FILE...) are walked the
//   same way; when they cannot be read safely, fontconfig is started on the system's settings at
//   once, and the environment is left as it was for the programs started later.
// Nothing in the user's folders is deleted, moved or written; each file set aside is named in
// the log, with why. The user's own folders (Desktop, Pictures...) are DesktopFolders'.
// Qt's own settings (its open panel's sidebar, view and history, written each time a panel
// closes, with a sync to disk on the main thread that a busy disk holds for up to a second) are
// kept in a folder of the private runtime folder for the session, where that sync costs nothing.
class DesktopFileGuard
{
public:
    // Where the files are looked for, and where a view may be made.
    struct Folders
    {
        QString home;
        QString configHome;
        QString dataHome;
        QString cacheHome;
        // Where a view goes: PrivateBase's folder of these two, asked only when one is needed.
        QString runtime;
        QString spareParent;
        // The settings the environment tells fontconfig to read instead of the system's.
        FontconfigFiles::Environment fontconfig;

        // From the environment, as the XDG base directory specification says.
        static Folders current();
    };

    // Checks the files and sets aside what cannot be read safely. Made first thing in the
    // process: it may change the environment, which is safe only before other threads exist.
    explicit DesktopFileGuard(const Folders &folders = Folders::current());
    // Removes the view.
    ~DesktopFileGuard();
    DesktopFileGuard(const DesktopFileGuard &) = delete;
    DesktopFileGuard &operator=(const DesktopFileGuard &) = delete;

    // Right after the application object is made: Qt's settings keep the view for the rest of
    // the run (its own go to the private folder), the environment is the user's again, and the
    // log names what was set aside.
    void applicationMade();

    // The files set aside, in the order found.
    const QStringList &setAside() const { return m_setAside; }
    // The view of the configuration folder; none when nothing there was set aside.
    const std::optional<QString> &configurationView() const { return m_view; }
    // Whether fontconfig was told to leave the user's own files aside.
    bool fontconfigHomeOff() const { return m_fontconfigHomeOff; }
    // Whether fontconfig was started on the system's settings instead of those the environment
    // names.
    bool fontconfigSystemSettings() const { return m_fontconfigSystemSettings; }

    // The configuration files the guard checks, relative to the configuration folder.
    static const QStringList &configurationFiles();
    // Removes the views in `base` left by runs that have ended; never a running one's.
    static void sweep(const QString &base);

private:
    void guardConfiguration(const Folders &folders);
    void guardFontconfig(const Folders &folders);

    QStringList m_setAside;
    // What the log is told once the application exists: before, the first message would make
    // Qt read its logging rules from the user's folder.
    QStringList m_messages;
    std::optional<QString> m_view;
    std::optional<QByteArray> m_configHomeBefore;
    // Where Qt's own settings go once the application exists.
    std::optional<QString> m_qtSettings;
    bool m_environmentChanged = false;
    bool m_fontconfigHomeOff = false;
    bool m_fontconfigSystemSettings = false;
};
