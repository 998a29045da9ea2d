/*
 * Turns the server's streams into one entry per app and matches streams back to entries. playing()
 * and owns() must build ids the same way, or an entry would not find its own streams.
 */
#include "services/audio/AudioProcessEntry.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

QString AudioProcessEntry::unnamed()
{
    return u"Audio process"_s;
}

bool AudioProcessEntry::owns(const SoundStream &stream) const
{
    if (pid > 0) {
        return stream.pid == pid;
    }
    // A stream with a pid belongs to its process entry, even if its client index would match.
    // Client 5 has the id 0x80000005, which no positive 32-bit pid can equal.
    return !stream.pid && stream.client && (*stream.client | clientFlag) == id;
}

QList<AudioProcessEntry> AudioProcessEntry::playing(const QList<SoundStream> &streams, qint32 ownPid,
                                                    const QHash<qint32, QString> &names)
{
    QList<AudioProcessEntry> entries;
    QSet<quint32> seen;
    for (const SoundStream &stream : streams) {
        // Paused streams, this program's own, and those with neither pid nor client to build an id
        // from give no entry.
        if (stream.corked || (stream.pid && *stream.pid == ownPid) || (!stream.pid && !stream.client)) {
            continue;
        }
        AudioProcessEntry entry;
        if (stream.pid) {
            entry.pid = *stream.pid;
            entry.id = quint32(entry.pid);
        } else {
            entry.id = *stream.client | clientFlag;
        }
        if (seen.contains(entry.id)) {
            continue;
        }
        seen.insert(entry.id);
        entry.name = names.value(entry.pid);
        if (entry.name.isEmpty()) {
            entry.name = stream.applicationName.isEmpty() ? unnamed() : stream.applicationName;
        }
        entries.append(entry);
    }
    return entries;
}

void AudioProcessEntry::sortByName(QList<AudioProcessEntry> &entries)
{
    QList<std::pair<QList<uint>, AudioProcessEntry>> keyed;
    keyed.reserve(entries.size());
    for (AudioProcessEntry &entry : entries) {
        // The keys hold whole code points, so characters stored as surrogate pairs sort by their
        // real value, and a composed "é" equals an "e" with a combining accent.
        keyed.append({ entry.name.normalized(QString::NormalizationForm_C).toUcs4(), std::move(entry) });
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    entries.clear();
    for (auto &[key, entry] : keyed) {
        entries.append(std::move(entry));
    }
}
