#pragma once

#include <QList>
#include <QString>
#include <optional>

// The one place the now-playing widgets follow: the desktop's own now-playing information, a
// music player, or a YouTube tab in a browser. Stored by name.
enum class MediaSource
{
    system,
    music,
    spotify,
    safari,
    chrome,
    brave,
    arc,
    dia,
};

// Every source, in the order the source picker lists them.
const QList<MediaSource> &allMediaSources();

// The sources that have a player on this desktop, in the order the source picker offers them:
// the desktop's players, Spotify, and YouTube in Chrome (or Chromium) and Brave.
const QList<MediaSource> &offeredMediaSources();

// The stored name: "system", "music", "spotify", ...
QString toString(MediaSource source);
// Exact, case-sensitive and untrimmed; any other text is no source.
std::optional<MediaSource> mediaSourceFromString(const QString &raw);

namespace MediaSources {

// The name shown for the source: "System Now Playing", "Spotify", "Brave · YouTube", ...
QString title(MediaSource source);
// The application the source's scripts are addressed to ("com.spotify.client"); empty for the
// system source.
QString bundleIdentifier(MediaSource source);
// True for the five browsers, whose source is a YouTube tab.
bool isBrowser(MediaSource source);
// The offered source that stands in for one without a player here: the desktop's players for
// Apple Music, Chrome for the other browsers; an offered source stands for itself.
MediaSource here(MediaSource source);

} // namespace MediaSources
