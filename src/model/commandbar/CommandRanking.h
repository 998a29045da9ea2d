#pragma once

#include "model/commandbar/CommandCandidates.h"
#include "model/commandbar/CommandItem.h"
#include "model/commandbar/CommandUsage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Scores command items against what the user typed and orders them. Pure; any thread.
namespace CommandRanking {

// The bar shows this many results at most.
inline constexpr qsizetype shownResults = 12;

// How well the item's match text (its title when matchText is empty) answers the query: 0.5
// for a blank query, 1.0 when equal, 0.9 for a prefix, 0.75 for a prefix of one of its words,
// 0.1 to 0.55 when the query's characters occur in order; none when they do not. Compared
// without case, character by character, canonically equivalent characters alike. The query is
// trimmed of blanks here.
std::optional<double> matchScore(const QString &query, const CommandItem &item);

// The items' match texts folded once, for items ranked at many keystrokes.
FoldedTexts folded(const QList<CommandItem> &items);

// The items that match the query (calculation and web items always do), best first: the match
// score times the kind's weight, plus the usage boost of the item's id at `now`, plus its
// source rank; equal scores ordered by id. At most `limit` of them.
QList<CommandItem> rank(const CommandCandidates &candidates, const QString &query, const CommandUsage &usage,
                        const QDateTime &now, qsizetype limit);
QList<CommandItem> rank(const QList<CommandItem> &items, const QString &query, const CommandUsage &usage,
                        const QDateTime &now, qsizetype limit);

} // namespace CommandRanking
