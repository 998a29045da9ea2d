#pragma once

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

} // namespace FileNameSearch
