/*
 * Names the groups and picks the history entries each one shows. all() is the single list behind
 * both the order of the groups and the lookup by title, and filter() copies entries without
 * touching the history it is given.
 */
#include "services/clipboard/ClipboardGroup.h"

#include <algorithm>

namespace ClipboardGroups {

const QList<ClipboardGroup> &all()
{
    // A group missing from this list would still have a title, but fromTitle() could not find it.
    static const QList<ClipboardGroup> groups = {
        ClipboardGroup::recent, ClipboardGroup::favourites, ClipboardGroup::images, ClipboardGroup::colors,
        ClipboardGroup::links,  ClipboardGroup::text,       ClipboardGroup::files,
    };
    return groups;
}

QString title(ClipboardGroup group)
{
    switch (group) {
    case ClipboardGroup::recent:
        return QStringLiteral("Recent");
    case ClipboardGroup::favourites:
        return QStringLiteral("Favourites");
    case ClipboardGroup::images:
        return QStringLiteral("Images");
    case ClipboardGroup::colors:
        return QStringLiteral("Colours");
    case ClipboardGroup::links:
        return QStringLiteral("Links");
    case ClipboardGroup::text:
        return QStringLiteral("Text");
    case ClipboardGroup::files:
        return QStringLiteral("Files");
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

std::optional<ClipboardGroup> fromTitle(const QString &text)
{
    for (const ClipboardGroup group : all()) {
        if (title(group) == text) {
            return group;
        }
    }
    return std::nullopt;
}

QList<ClipboardEntry> filter(ClipboardGroup group, const QList<ClipboardEntry> &entries, qint64 recentCount)
{
    if (group == ClipboardGroup::recent) {
        // With a count of 20 and 7 entries this takes 7. A negative count becomes 0, because mid()
        // reads a length of -1 as everything to the end.
        return entries.mid(0, qsizetype(std::clamp<qint64>(recentCount, 0, entries.size())));
    }
    const auto shown = [group](const ClipboardEntry &entry) {
        switch (group) {
        case ClipboardGroup::favourites:
            return entry.favourite;
        case ClipboardGroup::images:
            return entry.kind == ClipboardEntry::Kind::image;
        case ClipboardGroup::colors:
            return entry.kind == ClipboardEntry::Kind::color;
        case ClipboardGroup::links:
            return entry.kind == ClipboardEntry::Kind::link;
        case ClipboardGroup::text:
            return entry.kind == ClipboardEntry::Kind::text;
        case ClipboardGroup::files:
            return entry.kind == ClipboardEntry::Kind::file;
        // Handled above; listed so that the switch names every group.
        case ClipboardGroup::recent:
            break;
        }
        return false;
    };
    QList<ClipboardEntry> selected;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(selected), shown);
    return selected;
}

} // namespace ClipboardGroups
