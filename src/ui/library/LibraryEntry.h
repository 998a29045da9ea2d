#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "model/configuration/DockWidget.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <optional>

// One card of the widget library: what it is called, the widget a click adds, or the kind of
// item the user picks first ("apps" or "folders"), and the file icon it shows.
struct LibraryEntry
{
    // Stable across reads: the card's key.
    QString id;
    QString title;
    // Nothing for the two picker entries.
    std::optional<DockWidget> widget;
    std::optional<QString> picker;
    std::optional<QIcon> icon;

    static constexpr QLatin1StringView appsPicker { "apps" };
    static constexpr QLatin1StringView foldersPicker { "folders" };

    // An entry for a catalog definition: a new option-less widget of the kind.
    static LibraryEntry of(const WidgetDefinition &definition);

    // The "Apps" category: the Trash, the applications widget, the desktop's own counterparts of
    // eight everyday apps found among the desktop entries, and "More Apps…". Built afresh on
    // every read, with new widget ids; only the entry ids stay the same. Main thread.
    static QList<LibraryEntry> apps();
    // The "Folders" category: the applications folder, the user's XDG folders and home, and
    // "More Folders…". A folder is listed whether or not it exists.
    static QList<LibraryEntry> folders();
};
