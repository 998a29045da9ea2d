#pragma once

#include "services/connection/RemoteValue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

class Clock;

// What one Claude Code session did last, as the hook mode stores it: one small file per session
// in the activity folder, replaced by each later event.
struct ClaudeActivityRecord
{
    // SHA-256 of the session id in lowercase hexadecimal; the id itself is never stored.
    QString session;
    QString state;
    QString tool;
    QDateTime time;

    bool operator==(const ClaudeActivityRecord &) const = default;

    // Compact JSON with exactly the four members; `time` in seconds since 2001-01-01 UTC. The
    // hook's writer makes the same bytes (ClaudeHookRecord::encoded).
    QByteArray encoded() const;
    // All four members with exactly their JSON types; further members are ignored.
    static std::optional<ClaudeActivityRecord> decoded(const QByteArray &bytes);
};

// Claude Code's hook events turned into activity records, and the reading of those records
// into what a Claude activity widget shows.
namespace ClaudeActivity {

// Record files of this size or more are never opened.
inline constexpr qint64 largestRecordFile = 10'000;
// Records this old or older are left out.
inline constexpr qint64 ageWindowSeconds = 86'400;
inline constexpr int mostRecords = 1'000;
inline constexpr qint64 recentSeconds = 3'600;
inline constexpr int rowsShown = 12;

// The state each hook event puts a session in; its names are the events the hooks listen to.
const QMap<QString, QString> &states();

// The record of one hook event stamped with `now`. Throws "Unsupported Claude activity event.".
ClaudeActivityRecord record(const QJsonValue &event, const QDateTime &now);

// The hook mode's writer (ClaudeHookRecord::writeEvent): reads one event from `input` and writes
// its record, stamped by `clock` once the event is read, into `folder`, created 0700 when
// missing. Every failure leaves the folder as it was and is dropped without a word: Claude Code
// must never wait on or hear from the hook.
void writeEvent(int input, const QString &folder, Clock &clock);

// What a Claude activity widget shows from the records in `folder`. Reads no link and no file
// of largestRecordFile bytes or more; throws the listing's error, and "More than 1,000 active
// Claude sessions; activity is unavailable." past mostRecords records.
RemoteValue read(const QString &folder, const QDateTime &now);

} // namespace ClaudeActivity
