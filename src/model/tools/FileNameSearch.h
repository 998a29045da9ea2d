#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

// Finding files by name under a folder without an index: a breadth-first walk to the end of the
// tree that skips hidden entries and never follows links into other folders. Blocking, and as
// long as the tree is large: run it off the main thread and stop it through `cancelled`.
namespace FileNameSearch {

inline constexpr int resultLimit = 100;

// Whether the text is empty once spaces and tabs (not line breaks) are trimmed at both ends.
bool isBlank(const QString &text);

// Paths of the entries below `root` (folders included) whose names contain `text`, ignoring
// case and diacritics, the text taken untrimmed; the nearest first, at most `limit`. A set
// `cancelled` ends the walk with what was found.
QStringList find(const QString &root, const QString &text, int limit = resultLimit,
                 const std::atomic<bool> *cancelled = nullptr);

// The `count` most recently modified of the same matches, newest first (equal dates by path),
// kept while walking so that no part of the tree is passed over for its names. The walk looks
// at no more than `walkLimit` entries; a set `cancelled` ends it with what was kept.
QList<QFileInfo> newest(const QString &root, const QString &text, int count, qsizetype walkLimit,
                        const std::atomic<bool> *cancelled = nullptr);

} // namespace FileNameSearch
