#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What the app volume controller writes down before it changes an app's streams, so that a
// launch after a crash can give them back their levels: the app's process (its pid and start
// time, one run of it), the sound server run it happened on, each stream's levels before and
// where the server remembers them for the app, and the volume they were last given (from which
// the app's streams that start later take theirs).
namespace AppVolumeRecovery {

inline constexpr const char *fileName = "app-volume-recovery.json";
// A larger file is no record of ours.
inline constexpr qint64 sizeLimit = 64 * 1024;

struct Stream
{
    quint32 index = 0;
    QList<quint32> volume;
    // The name the sound server remembers the stream's app under (SoundStream::memory); empty
    // when none, also in records from before it was kept.
    QString memory = QString();

    bool operator==(const Stream &) const = default;
};

struct App
{
    qint32 pid = 0;
    quint64 start = 0;
    quint32 cookie = 0;
    QList<Stream> streams;
    // 0...1; none in records from before it was kept.
    std::optional<double> volume = std::nullopt;

    bool operator==(const App &) const = default;
};

// The record in the program's JSON layout.
QByteArray encode(const QList<App> &apps);
// The record, or none when the bytes are not exactly one: every member present, of its type and
// range, and none unknown.
std::optional<QList<App>> decode(const QByteArray &bytes);

// How a recovery file reads.
struct Reading
{
    // The file is missing or holds a record.
    bool valid = true;
    QList<App> apps;
};
// Reads the file at `path`: missing is an empty record; a file that is not a regular file, is
// over sizeLimit or does not decode is invalid.
Reading read(const QString &path);

} // namespace AppVolumeRecovery
