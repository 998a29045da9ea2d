#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

// Finding files by name under a folder without an index: a bounded, breadth-first walk that
// skips hidden entries and never follows links into other folders. Blocking; safe on any thread.
namespace FileNameSearch {

inline constexpr int resultLimit = 100;
// Entries looked at before a walk gives up, so a huge home folder cannot keep it going.
inline constexpr int visitLimit = 250'000;

// Whether the text is empty once spaces and tabs (not line breaks) are trimmed at both ends.
bool isBlank(const QString &text);

// Paths of the entries below `root` (folders included) whose names contain `text`, ignoring
// case and diacritics, the text taken untrimmed; the nearest first, at most `limit`. A set
// `cancelled` ends the walk with what was found.
QStringList find(const QString &root, const QString &text, int limit = resultLimit,
                 const std::atomic<bool> *cancelled = nullptr, int visits = visitLimit);

} // namespace FileNameSearch
