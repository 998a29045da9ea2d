#pragma once

#include "services/media/MediaSource.h"
#include "services/media/ScriptRequest.h"

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <chrono>
#include <optional>

class MediaPlayerBus;

// What running a script gave: the reply (a list for a player, the page's JSON text for a
// browser), or the message of its failure. Both are absent when it failed without saying why.
struct ScriptOutcome
{
    std::optional<QJsonValue> result;
    std::optional<QString> message;

    bool operator==(const ScriptOutcome &) const = default;
};

// Carries out the media service's scripts on the desktop's players: each text is compiled once
// into a request and kept by its exact text; the whole cache is emptied when a new script is to
// be stored while it already holds 24. Running a request talks to the source's player on the
// session bus and blocks until it answered, each call within the script's time-out, so the
// engine lives on the media service's worker thread and is used only there.
class ScriptEngine
{
public:
    static constexpr int limit = 24;

    // Without players every application counts as not running.
    explicit ScriptEngine(MediaPlayerBus *players);

    // Compiles the text unless it is cached, then runs it. Never throws: a text that does not
    // compile gives "The script could not be compiled." and is not stored.
    ScriptOutcome run(const QString &text);

    // Whether the application of the source runs: a player of it is on the bus.
    bool isRunning(MediaSource source, std::chrono::milliseconds timeout);

    // Whether a player's bus name belongs to the source's application (Spotify's own name,
    // the instances of Chrome, Chromium and Brave). Sources without a desktop player here own
    // none.
    static bool belongsTo(const QString &busName, MediaSource source);

    int size() const { return int(m_scripts.size()); }
    bool contains(const QString &text) const { return m_scripts.contains(text); }
    // How many texts were compiled so far.
    int compilations() const { return m_compilations; }

private:
    ScriptOutcome execute(const ScriptRequest &request);
    ScriptOutcome readPlayer(const ScriptRequest &request, const QString &player);
    ScriptOutcome readBrowser(const ScriptRequest &request, const QStringList &instances);

    MediaPlayerBus *m_players;
    QHash<QString, ScriptRequest> m_scripts;
    int m_compilations = 0;
};
