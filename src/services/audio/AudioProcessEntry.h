#pragma once

#include "platform/RunningApp.h"
#include "platform/SoundServer.h"

#include <QHash>
#include <QList>
#include <QString>

// One app that plays sound, as the app volume panel lists it: a process, or where the sound
// server knows no process, one client of the server.
struct AudioProcessEntry
{
    // The key of the entry: the pid, or clientFlag with the client's index.
    quint32 id = 0;
    // The process; 0 for a client without one.
    qint32 pid = 0;
    QString name;

    bool operator==(const AudioProcessEntry &) const = default;

    static constexpr quint32 clientFlag = 0x80000000U;
    // The name of an app that tells none.
    static QString unnamed();

    // Whether the stream is one of this app's.
    bool owns(const SoundStream &stream) const;

    // The apps with a stream that plays now, in the server's order of their first such stream,
    // leaving out the process `ownPid` (this program's). Named by `names` (pid to the desktop's
    // name), else by the stream's application name, else unnamed().
    static QList<AudioProcessEntry> playing(const QList<SoundStream> &streams, qint32 ownPid,
                                            const QHash<qint32, QString> &names);
    // Sorts by name, compared character by character after composing, with no regard to the
    // user's language (so capitals come first); equal names keep their order.
    static void sortByName(QList<AudioProcessEntry> &entries);
};
