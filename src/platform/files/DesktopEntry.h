#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The keys of a desktop entry file's "[Desktop Entry]" group, unescaped. Other groups and
// localized keys ("Name[de]") are left out: the program shows the untranslated name.
class DesktopEntry
{
public:
    // Larger files are not desktop entries anyone wrote by hand or tool; they are refused
    // rather than read into memory.
    static constexpr qint64 maximumFileSize = 1024 * 1024;

    // Reads a regular file of at most maximumFileSize bytes. Gives nothing for anything else
    // (missing, unreadable, a folder, a pipe, too large) and for text without the group.
    static std::optional<DesktopEntry> read(const QString &path);
    static std::optional<DesktopEntry> parse(QByteArrayView text);

    // The folders that hold the user's and the system's desktop entries, most important first:
    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications, with the XDG
    // defaults for unset variables. Relative paths and repeats are dropped.
    static QStringList applicationFolders();
    // The entry's id: its file name without ".desktop" ("org.example.Viewer").
    static QString idForPath(const QString &path);

    // Subfolders deeper than this below an application folder are not read.
    static constexpr int maximumFolderDepth = 8;
    // One file of an application folder that may be a desktop entry, with the entry's id.
    struct Listed
    {
        QString path;
        // The path below the application folder, "/" made "-" and ".desktop" dropped:
        // "wine/Programs/Notepad.desktop" is "wine-Programs-Notepad".
        QString id;
    };
    // The files named "*.desktop" of an application folder and of its subfolders, each folder's
    // own in name order before its subfolders', which come in name order too. Linked
    // subfolders are not followed (a link may lead anywhere, or in a circle). `reading`, when
    // given, is told each folder just before it is read, the application folder first.
    static QList<Listed> list(const QString &applicationFolder,
                              const std::function<void(const QString &folder)> &reading = {});
    // The path of the first of the ids installed in the folders, empty when none is. For each
    // id the first folder holding its entry decides, as for any desktop entry: an entry hidden
    // there, or one that is no application, counts as not installed.
    static QString firstInstalled(const QStringList &ids, const QStringList &applicationFolders);

    // The value as written, escapes resolved; empty when the key is missing.
    QString value(const QString &key) const { return m_values.value(key); }
    bool contains(const QString &key) const { return m_values.contains(key); }
    // Only the literal "true" is true.
    bool isTrue(const QString &key) const;

    QString type() const { return value(QStringLiteral("Type")); }
    QString name() const { return value(QStringLiteral("Name")); }
    QString iconName() const { return value(QStringLiteral("Icon")); }
    QString startupWmClass() const { return value(QStringLiteral("StartupWMClass")); }
    bool isApplication() const { return type() == QLatin1String("Application"); }
    // Hidden=true means the entry was deleted (and hides entries of the same id further down
    // the folder list).
    bool isHidden() const { return isTrue(QStringLiteral("Hidden")); }
    bool isNoDisplay() const { return isTrue(QStringLiteral("NoDisplay")); }
    // Whether a desktop made of `desktops` (as XDG_CURRENT_DESKTOP names them) lists the entry:
    // its TryExec program is installed (a path that can be run, or a name found in PATH), and
    // OnlyShowIn and NotShowIn let it show there, the first of the desktops they name deciding.
    bool isShownOn(const QStringList &desktops) const;
    // The desktops XDG_CURRENT_DESKTOP names, most specific first.
    static QStringList currentDesktops();

private:
    QHash<QString, QString> m_values;
};
