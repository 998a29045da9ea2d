#pragma once

#include <QString>
#include <optional>

// The one place the now-playing widgets follow: the desktop's own now-playing information, a
// music player, or a video tab in a browser. Stored by name.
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

QString toString(MediaSource source);
// Exact, case-sensitive and untrimmed; any other text is no source.
std::optional<MediaSource> mediaSourceFromString(const QString &raw);
