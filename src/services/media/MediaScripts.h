#pragma once

#include "services/media/MediaAction.h"
#include "services/media/MediaSource.h"
#include "services/media/PlaybackSnapshot.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// The scripts sent to the players and browsers and the decoding of their replies. A player's
// script performs the action and then returns what plays as a list; a browser's runs a page
// script in the front tab that returns the video's state as JSON text. The ScriptEngine
// carries them out. Pure functions.
namespace MediaScripts {

// The host names of the pages the browser script accepts.
const QStringList &youTubeHosts();

// Text placed inside a script's string literal: backslashes and double quotes escaped, in
// double quotes.
QString quoted(const QString &text);

// The player command of an action ("playpause", "set player position to 95.0"); empty for a
// plain reading. Throws like source() for a seek.
QString playerCommand(const std::optional<MediaAction> &action, double duration);
// The page statement of an action ("v.currentTime=0;"); empty for a plain reading. Throws like
// source() for a seek.
QString pageStatement(const std::optional<MediaAction> &action, double duration);

// The script that applies the action (none: a plain reading) to the source and reads it
// back. Throws DomainError "System media uses the native bridge." for the system source, and
// "This item has no seekable timeline." for a seek that `duration` cannot bound.
QString source(MediaSource source, const std::optional<MediaAction> &action, double duration);

// The reading a script's reply gives, stamped `at`. A player's reply is a list: title, artist,
// album, duration (milliseconds for Spotify, else seconds), position in seconds, playing and
// the cover (Spotify: its address; else its bytes as Base64 text). A browser's reply is the
// page's JSON text. Throws DomainError for a reply it cannot read.
PlaybackSnapshot decode(const QJsonValue &reply, MediaSource source, const QDateTime &at);

} // namespace MediaScripts
