#pragma once

#include "model/commandbar/CommandUsage.h"

#include <QString>

// command-usage.json in the data folder: the command bar's usage records, compact, keyed by
// item id. Reading and writing never fail visibly: a file that cannot be read or decoded is
// empty usage, and the next save replaces it.
namespace CommandUsageStore {

// A larger file is not read: the records of everyday use take a few tens of kilobytes.
inline constexpr qint64 largestFile = 4 * 1024 * 1024;

// Writes the usage into the folder, creating it when missing; a failure leaves the old file.
void save(const CommandUsage &usage, const QString &folder);

// The usage stored in the folder, whole (it is pruned at the next use); empty when the file is
// missing, unreadable, not a regular file, larger than largestFile or not decodable.
CommandUsage load(const QString &folder);

} // namespace CommandUsageStore
