/*
 * Turns a player's properties into one stamped reading and works out from such a reading where
 * playback stands at a later instant. A reading holds the position as it was at its timestamp, so
 * the current position can be had without asking the player again. The comparison follows the same
 * rule: the timestamp counts only while a position moves.
 */
#include "services/media/PlaybackSnapshot.h"

#include "model/common/DomainError.h"
#include "services/media/MprisValues.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QLatin1StringView playerPrefix { "org.mpris.MediaPlayer2." };

} // namespace

PlaybackSnapshot PlaybackSnapshot::idle(const QDateTime &now)
{
    PlaybackSnapshot snapshot;
    snapshot.title = u"Nothing playing"_s;
    snapshot.timestamp = now;
    return snapshot;
}

double PlaybackSnapshot::position(const QDateTime &at) const
{
    const double base = std::isfinite(elapsed) && elapsed >= 0 ? elapsed : 0;
    if (!(std::isfinite(duration) && duration > 0)) {
        return base;
    }
    // An instant before the timestamp gives a negative span, which counts as no time. With elapsed
    // 10, duration 12 and 5 seconds gone by, the sum of 15 is held to 12.
    const double advance = playing ? std::max(0.0, double(timestamp.msecsTo(at)) / 1000) : 0;
    return std::min(base + advance, duration);
}

bool PlaybackSnapshot::advances() const
{
    return playing && std::isfinite(duration) && duration > 0;
}

bool PlaybackSnapshot::showsTheSameAs(const PlaybackSnapshot &other) const
{
    if (advances() || other.advances()) {
        return *this == other;
    }
    PlaybackSnapshot restamped = other;
    restamped.timestamp = timestamp;
    return *this == restamped;
}

PlaybackSnapshot PlaybackSnapshot::system(const QVariantMap &properties, const QString &player,
                                          const QDateTime &at)
{
    using namespace MprisValues;
    const QVariantMap metadata = MprisValues::metadata(properties);
    PlaybackSnapshot snapshot;
    snapshot.title = text(metadata.value(u"xesam:title"_s)).value_or(u"Nothing playing"_s);
    snapshot.artist = artists(metadata.value(u"xesam:artist"_s));
    snapshot.album = text(metadata.value(u"xesam:album"_s)).value_or(QString());
    snapshot.duration = seconds(metadata.value(u"mpris:length"_s));
    snapshot.elapsed = seconds(properties.value(u"Position"_s));
    // Players keep their rate while paused; a missing rate is the normal one.
    const double rate = number(properties.value(u"Rate"_s)).value_or(1);
    // A player that reports "Playing" at rate 0 stands still, so position() must not advance it.
    snapshot.playing = status(properties) == u"Playing"_s && rate > 0;
    snapshot.timestamp = at;
    if (const std::optional<QString> art = text(metadata.value(u"mpris:artUrl"_s)); art && !art->isEmpty()) {
        const QUrl url(*art, QUrl::StrictMode);
        if (url.isValid()) {
            snapshot.artworkURL = url;
        }
    }
    // "org.mpris.MediaPlayer2.spotify" gives "spotify"; the bare prefix would leave an empty
    // source, so it takes the general name as well.
    snapshot.source = player.startsWith(playerPrefix) && player.size() > playerPrefix.size()
        ? player.mid(playerPrefix.size())
        : u"System media"_s;
    return snapshot;
}

double PlaybackSnapshot::seek(double target, double duration)
{
    if (!std::isfinite(target) || !(std::isfinite(duration) && duration > 0)) {
        throw DomainError(u"This item has no seekable timeline."_s);
    }
    return std::clamp(target, 0.0, duration);
}
