/*
 * Runs media scripts by translating them into calls on the desktop's players and shaping the
 * answers into the replies the scripts would give. A text goes through run(), which finds or
 * compiles its request, then execute(), which lists the players on the bus and keeps those of the
 * addressed source. From there a browser request looks at every instance and picks one, while a
 * player request takes the first name. Both paths carry out the action, if there is one, before
 * the state they reply with is read. Failures of the bus become sentences for the user on the way
 * out.
 */
#include "services/media/ScriptEngine.h"

#include "platform/MediaPlayerBus.h"
#include "services/media/MediaScripts.h"
#include "services/media/MprisValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace MprisValues;

namespace {

const QLatin1StringView playerPrefix { "org.mpris.MediaPlayer2." };

// The players each source's application runs as. Chromium stands in for Chrome on desktops
// that ship it instead; Apple Music, Safari, Arc and Dia have no player here.
struct Owner
{
    MediaSource source;
    // A source with one name leaves the second slot empty, and belongsTo() has to skip it.
    QLatin1StringView names[2];
};

const Owner owners[] = {
    { MediaSource::spotify, { QLatin1StringView("spotify"), {} } },
    { MediaSource::chrome, { QLatin1StringView("chrome"), QLatin1StringView("chromium") } },
    { MediaSource::brave, { QLatin1StringView("brave"), {} } },
};

// Words a bus failure for the user. The request supplies the time-out and the source that the
// sentences mention.
ScriptOutcome failure(const PlayerFailure &failure, const ScriptRequest &request)
{
    switch (failure.kind) {
    case PlayerFailure::Kind::noAnswer: {
        // The cast drops fractions: a time-out of 1500 ms is reported as 1 second.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(request.timeout).count();
        return { std::nullopt, u"The player did not answer within %1 seconds."_s.arg(seconds) };
    }
    case PlayerFailure::Kind::gone:
        return { std::nullopt,
                 MediaSources::isBrowser(request.source)
                     ? u"Open a YouTube tab first."_s
                     : u"Open "_s + MediaSources::title(request.source) + u", then refresh."_s };
    case PlayerFailure::Kind::refused:
        break;
    }
    // The bus's own text names its error for programmers; the user reads a sentence. A refusal
    // that says nothing stays without a message, which the service words itself.
    if (failure.message.isEmpty()) {
        return {};
    }
    return { std::nullopt, u"The player refused the request."_s };
}

ScriptOutcome message(const QString &text)
{
    return { std::nullopt, text };
}

// Microseconds of a position in seconds, within the bus's signed 64-bit range.
qint64 microseconds(double seconds)
{
    // 1.5 seconds become 1'500'000; rounding keeps a product that falls just short of a whole
    // number from losing a microsecond in the cast.
    const double value = std::round(seconds * 1'000'000);
    // Both bounds are tested in negated form because every ordered comparison with NaN is false:
    // NaN leaves here and never reaches the cast, which is undefined for it and for values out of
    // range.
    if (!(value > -9.0e18)) {
        return std::numeric_limits<qint64>::min() / 2;
    }
    if (!(value < 9.0e18)) {
        return std::numeric_limits<qint64>::max() / 2;
    }
    return qint64(value);
}

// Keeps a missing text apart from an empty one: the first becomes null, the second stays "".
QJsonValue textOrNull(const QVariant &value)
{
    const std::optional<QString> read = text(value);
    return read ? QJsonValue(*read) : QJsonValue(QJsonValue::Null);
}

// JSON has no form for NaN or infinity, so these become null like a missing number.
QJsonValue numberOrNull(const std::optional<double> &value)
{
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The pointer may be null and is not owned; the bus object has to outlive the engine.
ScriptEngine::ScriptEngine(MediaPlayerBus *players)
    : m_players(players)
{
}

bool ScriptEngine::belongsTo(const QString &busName, MediaSource source)
{
    if (!busName.startsWith(playerPrefix)) {
        return false;
    }
    const QStringView name = QStringView(busName).mid(playerPrefix.size());
    for (const Owner &owner : owners) {
        if (owner.source != source) {
            continue;
        }
        for (const QLatin1StringView own : owner.names) {
            // A name matches whole or up to a dot, so "chrome" and "chrome.instance42" belong to
            // Chrome but "chromecast" does not. Without the test for an empty slot, a bare prefix
            // or a name starting with a dot would match as well.
            if (!own.isEmpty()
                && (name == own || (name.startsWith(own) && name.mid(own.size()).startsWith(u'.')))) {
                return true;
            }
        }
    }
    return false;
}

bool ScriptEngine::isRunning(MediaSource source, std::chrono::milliseconds timeout)
{
    if (!m_players) {
        return false;
    }
    const PlayerAnswer<QStringList> names = m_players->players(timeout);
    for (const QString &name : names.value) {
        if (belongsTo(name, source)) {
            return true;
        }
    }
    return false;
}

ScriptOutcome ScriptEngine::run(const QString &text)
{
    auto compiled = m_scripts.constFind(text);
    if (compiled == m_scripts.cend()) {
        // Counted before compiling, so a text that fails counts too, and counts again on each run
        // because it is never stored.
        ++m_compilations;
        const std::optional<ScriptRequest> request = ScriptRequest::compile(text);
        if (!request) {
            return message(u"The script could not be compiled."_s);
        }
        // Texts that keep changing (every seek has its own) would grow the cache without end.
        if (m_scripts.size() >= limit) {
            // Clearing invalidates iterators into the hash, so it has to come before the insert
            // that sets `compiled` anew. With 24 texts stored, the 25th ends up alone in the
            // cache.
            m_scripts.clear();
        }
        compiled = m_scripts.insert(text, *request);
    }
    return execute(*compiled);
}

ScriptOutcome ScriptEngine::execute(const ScriptRequest &request)
{
    // Having no bus is treated like a player that is gone, so the user is told to open the
    // application. It also means that readPlayer() and readBrowser() can use m_players without a
    // check of their own.
    const PlayerAnswer<QStringList> names = m_players
        ? m_players->players(request.timeout)
        : PlayerAnswer<QStringList> { {}, PlayerFailure { PlayerFailure::Kind::gone, QString() } };
    if (names.failure) {
        return failure(*names.failure, request);
    }
    QStringList own;
    for (const QString &name : names.value) {
        if (belongsTo(name, request.source)) {
            own.append(name);
        }
    }
    if (own.isEmpty()) {
        return failure(PlayerFailure { PlayerFailure::Kind::gone, QString() }, request);
    }
    return MediaSources::isBrowser(request.source) ? readBrowser(request, own)
                                                   : readPlayer(request, own.constFirst());
}

// Carries out the action, then replies with a list of seven values in fixed order: title, artist,
// album, duration, position, whether it plays, and the artwork's address. Readers go by position
// in the list, so a missing value is filled with null or an empty text and never left out.
ScriptOutcome ScriptEngine::readPlayer(const ScriptRequest &request, const QString &player)
{
    const std::chrono::milliseconds timeout = request.timeout;
    if (request.action) {
        std::optional<PlayerFailure> refused;
        switch (request.action->kind) {
        case MediaAction::Kind::toggle:
            refused = m_players->send(player, MediaPlayerBus::Command::playPause, timeout);
            break;
        case MediaAction::Kind::next:
            refused = m_players->send(player, MediaPlayerBus::Command::next, timeout);
            break;
        case MediaAction::Kind::previous:
            refused = m_players->send(player, MediaPlayerBus::Command::previous, timeout);
            break;
        case MediaAction::Kind::seek: {
            // A seek needs the state from before it: the track's id for an absolute move, the
            // current position for a relative one.
            const PlayerAnswer<QVariantMap> before = m_players->properties(player, timeout);
            if (before.failure) {
                return failure(*before.failure, request);
            }
            const QString track = text(metadata(before.value).value(u"mpris:trackid"_s)).value_or(QString());
            const qint64 target = microseconds(request.action->target);
            // MPRIS names a track by an object path, which starts with a slash, and an absolute
            // move needs it. Without one the move is sent as an offset: from 30 to 90 seconds that
            // is 60'000'000 microseconds, and a move back gives a negative number.
            refused = track.startsWith(u'/')
                ? m_players->setPosition(player, track, target, timeout)
                : m_players->seek(player, target - microseconds(seconds(before.value.value(u"Position"_s))),
                                  timeout);
            break;
        }
        }
        if (refused) {
            return failure(*refused, request);
        }
    }

    // Read after the action, so that the reply tells what the player reports once the command was
    // answered.
    const PlayerAnswer<QVariantMap> read = m_players->properties(player, timeout);
    if (read.failure) {
        return failure(*read.failure, request);
    }
    const QString state = status(read.value);
    // A stopped player, or one with an unknown status, may still carry metadata; it is ignored and
    // a full list of seven idle values goes out.
    if (state != u"Playing"_s && state != u"Paused"_s) {
        return { QJsonArray { u"Nothing playing"_s, QString(), QString(), 0, 0, false, QString() },
                 std::nullopt };
    }
    const QVariantMap track = metadata(read.value);
    const std::optional<double> length = number(track.value(u"mpris:length"_s));
    // Spotify counts the length in milliseconds; players here name their artwork only by
    // address, so a cover carried as bytes is always empty.
    const bool spotify = request.source == MediaSource::spotify;
    // A "mpris:length" of 200'000'000 goes into the reply as 200'000 for Spotify and as 200 for
    // another source. The position below is divided by 1'000'000 for both.
    const std::optional<double> duration
        = length ? std::optional(*length / (spotify ? 1'000 : 1'000'000)) : std::nullopt;
    const QString cover = spotify ? text(track.value(u"mpris:artUrl"_s)).value_or(QString()) : QString();
    const std::optional<double> position = number(read.value.value(u"Position"_s));
    // The artist is looked up with contains() because artists() gives an empty text both for a
    // missing entry and for an empty list; only the missing one becomes null.
    return { QJsonArray { textOrNull(track.value(u"xesam:title"_s)),
                          track.contains(u"xesam:artist"_s)
                              ? QJsonValue(artists(track.value(u"xesam:artist"_s)))
                              : QJsonValue(QJsonValue::Null),
                          textOrNull(track.value(u"xesam:album"_s)), numberOrNull(duration),
                          numberOrNull(position ? std::optional(*position / 1'000'000) : std::nullopt),
                          state == u"Playing"_s, cover },
             std::nullopt };
}

// Picks one of the browser's instances, checks its page, carries out the action on it and replies
// with a JSON object as text. The instance is chosen once, so the action and the second reading
// concern the same one even if another starts playing meanwhile.
ScriptOutcome ScriptEngine::readBrowser(const ScriptRequest &request, const QStringList &instances)
{
    const std::chrono::milliseconds timeout = request.timeout;
    // The tab that plays, else one that is paused, else the first that answers.
    QString chosen;
    QVariantMap properties;
    std::optional<PlayerFailure> lastFailure;
    // One above the worst candidate, so the first instance that answers is taken whatever its
    // status. The strict comparison below then keeps the earliest among equals: with ranks 2, 1, 1
    // the second instance wins.
    int rank = 3;
    // Asked side by side: a tab whose browser hangs costs its own time, not each tab's.
    const QList<PlayerAnswer<QVariantMap>> reads = m_players->propertiesOfEach(instances, timeout);
    for (qsizetype index = 0; index < reads.size(); ++index) {
        // The answers are matched to the instances by index, so both lists must keep the same
        // order.
        const QString &instance = instances.at(index);
        const PlayerAnswer<QVariantMap> &read = reads.at(index);
        if (read.failure) {
            lastFailure = read.failure;
            continue;
        }
        const QString state = status(read.value);
        const int candidate = state == u"Playing"_s ? 0 : state == u"Paused"_s ? 1 : 2;
        if (candidate < rank) {
            rank = candidate;
            chosen = instance;
            properties = read.value;
        }
    }
    // Reached only when no instance gave an answer; a single failure among several is otherwise
    // passed over. Of several failures the last one is reported.
    if (chosen.isEmpty()) {
        return failure(lastFailure.value_or(PlayerFailure { PlayerFailure::Kind::gone, QString() }), request);
    }
    const QVariantMap before = metadata(properties);
    // Browsers that name the page let us refuse what is not a YouTube page.
    if (const std::optional<QString> page = text(before.value(u"xesam:url"_s)); page && !page->isEmpty()) {
        // The host must be in the list exactly. A page without an address passes, since there is
        // nothing to judge it by.
        if (!MediaScripts::youTubeHosts().contains(QUrl(*page).host())) {
            return message(u"Select a YouTube tab first."_s);
        }
    }

    if (request.action) {
        std::optional<PlayerFailure> refused;
        const QString track = text(before.value(u"mpris:trackid"_s)).value_or(QString());
        // Moves to a position in seconds, absolute when the track id is an object path and
        // otherwise relative to the position read while choosing the instance.
        const auto moveTo = [&](double seconds) {
            const qint64 target = microseconds(seconds);
            return track.startsWith(u'/')
                ? m_players->setPosition(chosen, track, target, timeout)
                : m_players->seek(
                    chosen, target - microseconds(MprisValues::seconds(properties.value(u"Position"_s))),
                    timeout);
        };
        switch (request.action->kind) {
        case MediaAction::Kind::toggle:
            refused = m_players->send(chosen, MediaPlayerBus::Command::playPause, timeout);
            break;
        case MediaAction::Kind::next:
            refused = m_players->send(chosen, MediaPlayerBus::Command::next, timeout);
            break;
        case MediaAction::Kind::previous:
            // The page's previous restarts the video; it never goes to another one.
            refused = moveTo(0);
            break;
        case MediaAction::Kind::seek:
            refused = moveTo(request.action->target);
            break;
        }
        if (refused) {
            return failure(*refused, request);
        }
        // Without an action the reading made while choosing still serves; after one it is out of
        // date and has to be replaced.
        const PlayerAnswer<QVariantMap> after = m_players->properties(chosen, timeout);
        if (after.failure) {
            return failure(*after.failure, request);
        }
        properties = after.value;
    }

    const QVariantMap track = metadata(properties);
    QJsonObject reply;
    if (const std::optional<QString> title = text(track.value(u"xesam:title"_s))) {
        QString shown = *title;
        if (shown.endsWith(u" - YouTube"_s)) {
            // The suffix is 10 characters long, so "Song - YouTube" is shown as "Song". The two
            // have to be changed together.
            shown.chop(10);
        }
        // A missing title leaves the key out altogether, whereas the other keys are present in
        // every reply.
        reply.insert(u"title"_s, shown);
    }
    const QString artist = artists(track.value(u"xesam:artist"_s));
    reply.insert(u"artist"_s, artist.isEmpty() ? u"YouTube"_s : artist);
    reply.insert(u"duration"_s, seconds(track.value(u"mpris:length"_s)));
    reply.insert(u"elapsed"_s, seconds(properties.value(u"Position"_s)));
    reply.insert(u"playing"_s, status(properties) == u"Playing"_s);
    return { QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)), std::nullopt };
}
