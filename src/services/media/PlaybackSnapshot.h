#pragma once

#include "services/media/VideoViewport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

// One reading of what the followed source plays.
struct PlaybackSnapshot
{
    // "Nothing playing" when nothing plays.
    QString title;
    // For a browser reading, the channel.
    QString artist;
    QString album;
    // Seconds; 0 when the item has no timeline.
    double duration = 0;
    // The position in seconds as it was at `timestamp`.
    double elapsed = 0;
    bool playing = false;
    QDateTime timestamp;
    // Encoded image bytes, once the reading carried them or they were fetched.
    std::optional<QByteArray> artwork;
    // Where the artwork can be fetched, for readings that name it instead of carrying it.
    std::optional<QUrl> artworkURL;
    // Where the reading came from: the player, or the source's name; empty for the idle
    // snapshot.
    QString source;
    // For a browser reading, where the video sits in the window.
    std::optional<VideoViewport> videoViewport;

    // Field by field; a position that is not a number is equal to nothing.
    bool operator==(const PlaybackSnapshot &) const = default;

    // The reading that says nothing plays, stamped `now`.
    static PlaybackSnapshot idle(const QDateTime &now);

    // The position in seconds at the instant: the elapsed time (0 unless a finite number not
    // below 0), advanced while playing by the time since `timestamp` (never backwards), held to
    // a positive duration. An item without a timeline is never advanced.
    double position(const QDateTime &at) const;
    // Whether the position moves on by itself: playing an item with a timeline.
    bool advances() const;
    // Equal, except for the instant of two readings whose position stands still: they show the
    // same at any instant.
    bool showsTheSameAs(const PlaybackSnapshot &other) const;

    // A desktop player's reading from its MPRIS properties ("Metadata" with "xesam:title",
    // "xesam:artist", "xesam:album", "mpris:length" and "mpris:artUrl"; "PlaybackStatus",
    // "Position" and "Rate"), taken at `at`. Missing or mistyped values fall back field by
    // field; never fails. `player` is the player's bus name.
    static PlaybackSnapshot system(const QVariantMap &properties, const QString &player, const QDateTime &at);

    // The seek target held to 0 … duration; throws DomainError "This item has no seekable
    // timeline." for a target that is not a finite number or a duration that is not a finite
    // number above 0.
    static double seek(double target, double duration);
};
