#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

// One reading of what the followed source plays.
struct PlaybackSnapshot
{
    // "Nothing playing" when nothing plays.
    QString title;
    QString artist;
    QString album;
    // Seconds; 0 when the item has no timeline.
    double duration = 0;
    // The position in seconds as it was at `timestamp`.
    double elapsed = 0;
    bool playing = false;
    QDateTime timestamp;
    // Encoded image bytes, when the reading carried them or they were fetched.
    std::optional<QByteArray> artwork;
    // Where the artwork can be fetched, for readings that name it instead of carrying it.
    std::optional<QUrl> artworkURL;
    // Where the reading came from; empty for the idle snapshot.
    QString source;

    bool operator==(const PlaybackSnapshot &) const = default;

    // The reading that says nothing plays, stamped `now`.
    static PlaybackSnapshot idle(const QDateTime &now);
};
