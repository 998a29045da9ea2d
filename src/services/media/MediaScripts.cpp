/*
 * Builds the AppleScript text that reads a player or a YouTube tab, with an optional command run
 * first, and turns the reply into a snapshot. source() picks the form: players are asked directly,
 * while browsers get a JavaScript page script quoted inside the AppleScript. decode() relies on
 * the shapes those scripts return, a list read by index for players and JSON text for browsers, so
 * a script and its decoder must change together. Nothing here runs a script; requests and replies
 * that cannot be used throw DomainError.
 */
#include "services/media/MediaScripts.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

const QString noVideoMetadata = u"No video metadata was returned. Open a YouTube video in the selected "
                                u"browser\u2019s front window, then refresh."_s;
// The parser's own text ("unterminated object") tells the user nothing.
const QString unreadableVideoMetadata = u"The browser\u2019s video details could not be read. Reload the YouTube "
                                        u"tab, then refresh."_s;

// Whole numbers keep a ".0", so the text always reads as a real number.
QString position(double seconds)
{
    // Adding 0.0 turns a negative zero into a plain one, so a zero position carries no minus sign.
    return formatLocaleFreeNumber(seconds + 0.0);
}

QString playerScript(MediaSource source, const QString &command)
{
    // The command comes before the state is read, so the reply describes the player after it; an
    // empty command leaves a blank line. A stopped player returns early with a list of the same
    // seven items, since there may be no current track to ask about.
    QStringList lines {
        u"tell application id "_s + MediaScripts::quoted(MediaSources::bundleIdentifier(source)),
        u"  "_s + command,
        uR"(  if player state is stopped then return {"Nothing playing", "", "", 0, 0, false, ""})"_s,
        uR"(  set cover to "")"_s
    };
    if (source == MediaSource::spotify) {
        lines.append(u"  set cover to artwork url of current track"_s);
    } else {
        // The try block lets a track without artwork leave the cover empty instead of failing the
        // whole reading.
        lines << u"  try"_s << u"set cover to raw data of artwork 1 of current track"_s << u"end try"_s;
    }
    // decodePlayer reads these by position: name 0, artist 1, album 2, duration 3, elapsed 4,
    // playing 5, cover 6.
    lines << u"  return {name of current track, artist of current track, album of current track, duration of "
             u"current track, player position, (player state is playing), cover}"_s
          << u"end tell"_s;
    return lines.join(u'\n');
}

QString pageScript(const QString &statement)
{
    QStringList hosts;
    for (const QString &host : MediaScripts::youTubeHosts()) {
        hosts.append(u'\'' + host + u'\'');
    }
    // The host check runs before `statement`, so a command does not touch a page of another site.
    // The statement may use `v`, the page's first video, and must end itself, because `const r`
    // follows directly. Values are read after it, so they include its effect. A duration that is
    // not finite, as a live stream can have, is sent as 0.
    return u"(()=>{if(!["_s + hosts.join(u',')
        + u"].includes(location.hostname))throw Error('Select a YouTube tab first.');const "
          u"v=document.querySelector('video');if(!v)throw Error('No video in this tab.');"_s
        + statement
        + u"const r=v.getBoundingClientRect();return "
          u"JSON.stringify({viewport:{x:r.x,y:r.y,width:r.width,height:r.height,outerWidth:outerWidth,"
          u"outerHeight:outerHeight,innerWidth:innerWidth,innerHeight:innerHeight,screenX:screenX,screenY:"
          u"screenY},title:document.title.replace(/ - YouTube$/,''),artist:document.querySelector('#channel-"
          u"name a, "
          u".ytp-title-channel')?.textContent?.trim()||'YouTube',duration:Number.isFinite(v.duration)?"
          u"v.duration:0,elapsed:v.currentTime,playing:!v.paused})})()"_s;
}

QString browserScript(MediaSource source, const QString &page)
{
    // Safari and the other browsers word the same request differently. quoted() makes the page
    // script one AppleScript string, so its own quotes and backslashes cannot end it early.
    const QString run = source == MediaSource::safari
        ? QString(u"do JavaScript "_s + MediaScripts::quoted(page) + u" in current tab of front window"_s)
        : QString(u"execute active tab of front window javascript "_s + MediaScripts::quoted(page));
    return QStringList { u"tell application id "_s
                             + MediaScripts::quoted(MediaSources::bundleIdentifier(source)),
                         uR"(if (count windows) is 0 then error "Open a YouTube tab first.")"_s,
                         u"return "_s + run, u"end tell"_s }
        .join(u'\n');
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    // A value of another type counts as missing; a number is not turned into text.
    return value.isString() ? value.toString() : fallback;
}

double numberOr(const QJsonValue &value, double fallback)
{
    return value.isDouble() ? value.toDouble() : fallback;
}

PlaybackSnapshot decodePlayer(const QJsonValue &reply, MediaSource source)
{
    const QJsonArray items = reply.toArray();
    // Six items are enough because the cover, the seventh, may be missing.
    if (!reply.isArray() || items.size() < 6) {
        throw DomainError(u"The player returned an unexpected response."_s);
    }
    PlaybackSnapshot snapshot;
    snapshot.title = textOr(items.at(0), u"Nothing playing"_s);
    snapshot.artist = textOr(items.at(1), QString());
    snapshot.album = textOr(items.at(2), QString());
    snapshot.duration = numberOr(items.at(3), 0);
    snapshot.elapsed = numberOr(items.at(4), 0);
    snapshot.playing = items.at(5).isBool() && items.at(5).toBool();
    const QString cover = items.size() > 6 ? textOr(items.at(6), QString()) : QString();
    if (source == MediaSource::spotify) {
        // Spotify counts the length in milliseconds.
        snapshot.duration /= 1000;
        // Strict mode rejects a malformed address instead of repairing it. An empty cover gives an
        // invalid URL, so the artwork address stays unset.
        const QUrl url(cover, QUrl::StrictMode);
        if (url.isValid()) {
            snapshot.artworkURL = url;
        }
    } else {
        // One character outside base64 rejects the whole cover rather than being skipped, which
        // would give damaged bytes.
        const auto bytes
            = QByteArray::fromBase64Encoding(cover.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Empty text decodes without error to no bytes, hence the separate check for empty.
        if (bytes && !bytes.decoded.isEmpty() && !QImage::fromData(bytes.decoded).isNull()) {
            snapshot.artwork = bytes.decoded;
        }
    }
    return snapshot;
}

PlaybackSnapshot decodeBrowser(const QJsonValue &reply)
{
    if (!reply.isString()) {
        throw DomainError(noVideoMetadata);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toString().toUtf8(), &error);
    // Text that does not parse gets the advice to reload; JSON that parses but has no title is
    // reported below as no video.
    if (error.error != QJsonParseError::NoError) {
        throw DomainError(unreadableVideoMetadata);
    }
    const QJsonObject object = document.object();
    if (!document.isObject() || object.isEmpty() || !object.value(u"title"_s).isString()) {
        throw DomainError(noVideoMetadata);
    }
    PlaybackSnapshot snapshot;
    snapshot.title = object.value(u"title"_s).toString();
    // Only the title is required. The other fields fall back, so a page that lacks a channel name
    // or a length still gives a reading.
    snapshot.artist = textOr(object.value(u"artist"_s), u"YouTube"_s);
    snapshot.duration = numberOr(object.value(u"duration"_s), 0);
    snapshot.elapsed = numberOr(object.value(u"elapsed"_s), 0);
    snapshot.playing = object.value(u"playing"_s).isBool() && object.value(u"playing"_s).toBool();
    snapshot.videoViewport = VideoViewport::decode(object.value(u"viewport"_s));
    return snapshot;
}

} // namespace

namespace MediaScripts {

QString playerCommand(const std::optional<MediaAction> &action, double duration)
{
    // No action means an empty command, which makes the script a plain reading.
    if (!action) {
        return QString();
    }
    switch (action->kind) {
    case MediaAction::Kind::toggle:
        return u"playpause"_s;
    case MediaAction::Kind::next:
        return u"next track"_s;
    case MediaAction::Kind::previous:
        return u"previous track"_s;
    case MediaAction::Kind::seek:
        return u"set player position to "_s + position(PlaybackSnapshot::seek(action->target, duration));
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new kind is not handled.
    return QString();
}

// The statement is placed inside pageScript, which defines `v` before it. A missing next button is
// passed over by `?.`, and "previous" restarts the current video at 0 rather than opening another.
QString pageStatement(const std::optional<MediaAction> &action, double duration)
{
    if (!action) {
        return QString();
    }
    switch (action->kind) {
    case MediaAction::Kind::toggle:
        return u"if(v.paused){v.play()}else{v.pause()};"_s;
    case MediaAction::Kind::next:
        return u"document.querySelector('.ytp-next-button')?.click();"_s;
    case MediaAction::Kind::previous:
        return u"v.currentTime=0;"_s;
    case MediaAction::Kind::seek:
        return u"v.currentTime="_s + position(PlaybackSnapshot::seek(action->target, duration)) + u';';
    }
    return QString();
}

const QStringList &youTubeHosts()
{
    // Compared with the page's host name exactly, so each subdomain needs its own entry.
    static const QStringList hosts { u"www.youtube.com"_s, u"youtube.com"_s, u"m.youtube.com"_s,
                                     u"music.youtube.com"_s };
    return hosts;
}

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes go first. For a"b the result is "a\"b"; in the other order the backslash added
    // before the quote would itself be doubled, and the quote would end the string.
    escaped.replace(u'\\', u"\\\\"_s);
    escaped.replace(u'"', u"\\\""_s);
    return u'"' + escaped + u'"';
}

QString source(MediaSource source, const std::optional<MediaAction> &action, double duration)
{
    // System media has no script, so asking for one is an error rather than an empty text.
    if (source == MediaSource::system) {
        throw DomainError(u"System media uses the native bridge."_s);
    }
    if (MediaSources::isBrowser(source)) {
        return browserScript(source, pageScript(MediaScripts::pageStatement(action, duration)));
    }
    return playerScript(source, MediaScripts::playerCommand(action, duration));
}

PlaybackSnapshot decode(const QJsonValue &reply, MediaSource source, const QDateTime &at)
{
    PlaybackSnapshot snapshot
        = MediaSources::isBrowser(source) ? decodeBrowser(reply) : decodePlayer(reply, source);
    // The time is the caller's, as neither kind of reply carries one.
    snapshot.timestamp = at;
    snapshot.source = MediaSources::title(source);
    return snapshot;
}

} // namespace MediaScripts
