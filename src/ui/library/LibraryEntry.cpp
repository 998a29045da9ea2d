/*
 * Builds the entries the library offers: one for a catalog widget, a list of app launchers and a
 * list of folder launchers, both lists ending in a picker. An entry pairs an id and title with
 * either a ready-made widget or the picker's kind, plus an icon where one is known. App roles are
 * matched against the installed desktop entries on disk, folders against the user's standard
 * locations. Nothing is kept between calls: the entry ids stay the same, while each widget gets a
 * new UUID.
 */
#include "ui/library/LibraryEntry.h"

#include "model/catalog/Catalog.h"
#include "model/common/DesktopFolders.h"
#include "model/configuration/WidgetOption.h"
#include "platform/files/DesktopEntry.h"
#include "services/icons/IconTheme.h"
#include "services/icons/NativeIconCache.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The desktop's counterparts of the everyday apps a dock starts with: a fixed key for the
// entry's id, the title shown when none is installed, and the desktop entries that fill the
// role, best first.
struct KnownApp
{
    // Becomes part of the entry's id, as in "app.browser", so the id is the same whichever browser
    // is found.
    const char *key;
    // Decoded as Latin-1, like the key and the ids, so text outside that range would come out
    // garbled.
    const char *title;
    // An initializer_list doesn't own its elements. They live as long as the table because each
    // row is initialized in place at namespace scope; a KnownApp built inside a function and
    // returned would point at dead storage.
    std::initializer_list<const char *> desktopIds;
};

const KnownApp knownApps[] = {
    { "browser",
      "Web Browser",
      { "firefox-esr", "firefox", "org.mozilla.firefox", "chromium", "google-chrome", "org.gnome.Epiphany",
        "org.kde.falkon", "brave-browser" } },
    { "mail",
      "Mail",
      { "org.gnome.Evolution", "thunderbird", "org.mozilla.Thunderbird", "org.kde.kmail2",
        "org.gnome.Geary" } },
    { "messages",
      "Messages",
      { "org.kde.kdeconnect.sms", "org.gnome.Polari", "org.gnome.Fractal", "org.telegram.desktop",
        "signal-desktop" } },
    { "notes", "Notes", { "org.gnome.Notes", "org.gnome.gnote", "gnote", "org.kde.knotes", "xpad" } },
    { "calendar", "Calendar", { "org.gnome.Calendar", "org.kde.korganizer", "org.kde.merkuro.calendar" } },
    { "music",
      "Music",
      { "org.gnome.Rhythmbox3", "rhythmbox", "org.gnome.Music", "org.kde.elisa", "audacious",
        "org.gnome.Lollypop" } },
    { "photos",
      "Photos",
      { "org.gnome.Shotwell", "shotwell", "org.gnome.Loupe", "org.gnome.eog", "org.kde.gwenview",
        "org.xfce.ristretto" } },
    { "files",
      "Files",
      { "org.gnome.Nautilus", "nautilus", "org.kde.dolphin", "thunar", "org.xfce.Thunar", "nemo", "caja",
        "pcmanfm" } },
};

struct FoundApp
{
    QString path;
    QString name;
};

// The first of the ids that an application folder holds as a shown application; a deleted
// (hidden) entry hides the same id further down, as the desktop does.
std::optional<FoundApp> findApp(const QStringList &folders, std::initializer_list<const char *> ids)
{
    // Ids are the outer loop, so preference beats folder order: "firefox-esr" in the last folder
    // wins over "firefox" in the first.
    for (const char *id : ids) {
        const QString file = QString::fromLatin1(id) + u".desktop"_s;
        for (const QString &folder : folders) {
            const QString path = QDir(folder).filePath(file);
            if (!QFileInfo(path).isFile()) {
                continue;
            }
            const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
            if (!entry || entry->isHidden() || !entry->isApplication()) {
                // Gives up on this id only, not on the role: the later folders are skipped and the
                // next id is tried. An entry that can't be read counts the same as a hidden one.
                break;
            }
            return FoundApp { QFileInfo(path).absoluteFilePath(),
                              entry->name().isEmpty() ? QString::fromLatin1(id) : entry->name() };
        }
    }
    return std::nullopt;
}

DockWidget newWidget(const QString &kind, const QString &title, const QString &path)
{
    DockWidget widget { QUuid::createUuid(), kind, title, {} };
    // A launcher without a target carries no path option at all, rather than an empty one.
    if (!path.isEmpty()) {
        widget.options.insert(QString(WidgetOption::path), path);
    }
    return widget;
}

// Without a widget the card has nothing to drag; the kind tells it which symbol to draw.
LibraryEntry pickerEntry(const QString &id, const QString &title, QLatin1StringView kind)
{
    return LibraryEntry { id, title, std::nullopt, QString(kind), std::nullopt };
}

QString location(QStandardPaths::StandardLocation place)
{
    return DesktopFolders::location(place);
}

} // namespace

// The widget's own title stays empty; only the entry takes the catalog name.
LibraryEntry LibraryEntry::of(const WidgetDefinition &definition)
{
    return LibraryEntry { definition.id, definition.name,
                          DockWidget { QUuid::createUuid(), definition.id, {}, {} }, std::nullopt,
                          std::nullopt };
}

// Gives eleven entries whatever is installed: two catalog widgets, eight roles and the picker. A
// role with no match stays in the list, so without a mail program the entry "app.mail" is titled
// "Mail" and its launcher has no path.
QList<LibraryEntry> LibraryEntry::apps()
{
    QList<LibraryEntry> result;
    for (const char *kind : { "trash", "applications" }) {
        result.append(of(Catalog::find(QString::fromLatin1(kind))));
    }
    const QStringList folders = DesktopEntry::applicationFolders();
    for (const KnownApp &known : knownApps) {
        const std::optional<FoundApp> found = findApp(folders, known.desktopIds);
        const QString title = found ? found->name : QString::fromLatin1(known.title);
        LibraryEntry entry { u"app."_s + QLatin1String(known.key), title,
                             newWidget(u"appLauncher"_s, title, found ? found->path : QString()),
                             std::nullopt, std::nullopt };
        // Left unset when nothing was found, which makes the card show a live tile at the catalog
        // width instead of a file icon.
        if (found) {
            entry.icon = NativeIconCache::shared().iconForFile(found->path);
        }
        result.append(std::move(entry));
    }
    result.append(pickerEntry(u"more.apps"_s, u"More Apps…"_s, appsPicker));
    return result;
}

QList<LibraryEntry> LibraryEntry::folders()
{
    // The system's applications rather than the user's own few.
    const QStringList applicationFolders = DesktopEntry::applicationFolders();
    const QString applications
        = applicationFolders.isEmpty() ? u"/usr/share/applications"_s : applicationFolders.last();
    // Each with the icon desktops give that folder, which shows a folder also before it exists.
    struct Place
    {
        // Serves as the card's title, the widget's title and the tail of the entry's id
        // ("folder.Downloads"), so titles must differ, and renaming one changes its id.
        QString title;
        QString path;
        QString icon;
    };
    const QList<Place> places {
        { u"Applications"_s, applications, u"folder"_s },
        { u"Downloads"_s, location(QStandardPaths::DownloadLocation), u"folder-download"_s },
        { u"Documents"_s, location(QStandardPaths::DocumentsLocation), u"folder-documents"_s },
        { u"Desktop"_s, location(QStandardPaths::DesktopLocation), u"user-desktop"_s },
        { u"Pictures"_s, location(QStandardPaths::PicturesLocation), u"folder-pictures"_s },
        { u"Videos"_s, location(QStandardPaths::MoviesLocation), u"folder-videos"_s },
        { u"Music"_s, location(QStandardPaths::MusicLocation), u"folder-music"_s },
        { u"Home"_s, QDir::homePath(), u"user-home"_s },
    };
    QList<LibraryEntry> result;
    for (const Place &place : places) {
        const QIcon themed = IconTheme::icon(place.icon);
        // The theme may lack the named icon; the icon for the path itself then stands in. Either
        // way the entry's icon is set, so these cards have the icon width.
        const QIcon icon = themed.isNull() ? NativeIconCache::shared().iconForFile(place.path) : themed;
        result.append(LibraryEntry { u"folder."_s + place.title, place.title,
                                     newWidget(u"folderLauncher"_s, place.title, place.path), std::nullopt,
                                     icon });
    }
    result.append(pickerEntry(u"more.folders"_s, u"More Folders…"_s, foldersPicker));
    return result;
}
