#pragma once

#include "services/clipboard/ClipboardEntry.h"

#include <QList>
#include <QString>
#include <optional>

// The views of the clipboard history the panel offers, in the order they are listed.
enum class ClipboardGroup
{
    recent,
    favourites,
    images,
    colors,
    links,
    text,
    files,
};

namespace ClipboardGroups {

// Every group, in listing order.
const QList<ClipboardGroup> &all();

// The group's title, which is also its stored name: "Recent", "Favourites", "Images", "Colours",
// "Links", "Text", "Files".
QString title(ClipboardGroup group);
std::optional<ClipboardGroup> fromTitle(const QString &title);

// The entries of a history (newest first) the group shows, in history order: for `recent` the
// first `recentCount` of them, for `favourites` the marked ones, for the others those of one kind.
QList<ClipboardEntry> filter(ClipboardGroup group, const QList<ClipboardEntry> &entries, qint64 recentCount);

} // namespace ClipboardGroups
