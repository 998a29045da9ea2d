/*
 * Pins down the AppleScript texts that MediaScripts builds for each player and browser, how
 * replies to them are decoded, and how ScriptRequest and ScriptEngine take the same texts back in.
 * The path runs from a source and an optional action to a script text, from the text to a compiled
 * request, and from a reply to a PlaybackSnapshot or a DomainError. Expected texts are written out
 * in full, so a change of one character in the builder has to be repeated here. QtTest runs a slot
 * once for each row of the slot with the same name plus _data, and the rows hand over their values
 * by column name.
 */
#include "services/media/MediaScripts.h"

#include "model/common/DomainError.h"
#include "services/media/ScriptEngine.h"
#include "services/media/ScriptRequest.h"
#include "support/MemoryPlayerBus.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// One fixed moment is given both to decode() and to PlaybackSnapshot::idle(), so snapshots can be
// compared whole, timestamp included.
const QDateTime at = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// The page script a browser runs. The %1 stands after the check for a video and before the state
// is read, so a command acts first and the reply describes the page after it. The text holds
// single quotes only, which lets it stand unescaped between the double quotes of the AppleScript
// string.
const QString page = QStringLiteral(
    "(()=>{if(!['www.youtube.com','youtube.com','m.youtube.com','music.youtube.com'].includes(location."
    "hostname))"
    "throw Error('Select a YouTube tab first.');const v=document.querySelector('video');if(!v)throw "
    "Error('No "
    "video in this tab.');%1const r=v.getBoundingClientRect();return JSON.stringify({viewport:{x:r.x,y:r.y,"
    "width:r.width,height:r.height,outerWidth:outerWidth,outerHeight:outerHeight,innerWidth:innerWidth,"
    "innerHeight:innerHeight,screenX:screenX,screenY:screenY},title:document.title.replace(/ - YouTube$/,''),"
    "artist:document.querySelector('#channel-name a, .ytp-title-channel')?.textContent?.trim()||'YouTube',"
    "duration:Number.isFinite(v.duration)?v.duration:0,elapsed:v.currentTime,playing:!v.paused})})()");

// The answer to browser replies that carry no usable title; a reply that is not JSON gets a
// different sentence, tested in notJsonGivesASentence().
const QString noMetadata
    = QStringLiteral("No video metadata was returned. Open a YouTube video in the selected "
                     "browser\u2019s front window, then refresh.");

// Encodes a small picture in memory. The "music cover" row calls this twice, once for the reply
// and once for the expected bytes, so two calls have to give the same result.
QByteArray png()
{
    QImage image(4, 2, QImage::Format_RGB32);
    // A new QImage starts with uninitialised pixels; without the fill, two calls could encode
    // different pictures.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives the empty action its full type. A bare std::nullopt streamed into a row would not have the
// type the "action" column was declared with.
std::optional<MediaAction> none()
{
    return std::nullopt;
}

// Runs the work and returns the message of the DomainError it throws. An empty string means
// nothing was thrown, so a test that expects a sentence fails then too; an exception of another
// type passes through and is not turned into a message.
QString thrown(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DomainError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class MediaScriptsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A reading without a command still keeps the command's line, as two spaces at index 1, so the
    // other lines have the same places with and without a command. The seven items in the returned
    // list are in the order that decode() expects them.
    void musicReadingIsNineLines()
    {
        const QString script = MediaScripts::source(MediaSource::music, none(), 0);
        const QStringList lines = script.split('\n');
        QCOMPARE(
            lines,
            QStringList(
                { R"(tell application id "com.apple.Music")", "  ",
                  R"(  if player state is stopped then return {"Nothing playing", "", "", 0, 0, false, ""})",
                  R"(  set cover to "")", "  try", "set cover to raw data of artwork 1 of current track",
                  "end try",
                  "  return {name of current track, artist of current track, album of current track, "
                  "duration of current track, player position, (player state is playing), cover}",
                  "end tell" }));
        // The wrapped texts further down add their own line break before "end timeout"; one more
        // at the end of the script would leave a blank line there.
        QVERIFY(!script.endsWith('\n'));
    }

    // Each row names the single line that an action puts at index 1 of the script. The duration
    // matters to seeks only, so the other rows pass 0.0 and are not refused for it.
    void playerCommands_data()
    {
        QTest::addColumn<std::optional<MediaAction>>("action");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("command");
        QTest::newRow("reading") << none() << 0.0 << "  ";
        QTest::newRow("play or pause") << std::optional(MediaAction::toggle()) << 0.0 << "  playpause";
        QTest::newRow("next") << std::optional(MediaAction::next()) << 0.0 << "  next track";
        QTest::newRow("previous") << std::optional(MediaAction::previous()) << 0.0 << "  previous track";
        // A target past the end is held to the duration: 300 of 240 seconds becomes 240.0. Whole
        // numbers are written with one decimal.
        QTest::newRow("seek past the end")
            << std::optional(MediaAction::seek(300)) << 240.0 << "  set player position to 240.0";
        // A target below zero is held to the start, so -5 becomes 0.0.
        QTest::newRow("seek before the start")
            << std::optional(MediaAction::seek(-5)) << 240.0 << "  set player position to 0.0";
        // A target within the range keeps its fraction and is not rounded: 93.25 stays 93.25.
        QTest::newRow("seek to a fraction")
            << std::optional(MediaAction::seek(93.25)) << 240.0 << "  set player position to 93.25";
    }

    // Spotify's script has seven lines where Music's has nine, because the cover is an address
    // read in one line at index 4 and needs no try block of three lines.
    void playerCommands()
    {
        QFETCH(std::optional<MediaAction>, action);
        QFETCH(double, duration);
        QFETCH(QString, command);
        const QStringList lines = MediaScripts::source(MediaSource::spotify, action, duration).split('\n');
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.at(0), R"(tell application id "com.spotify.client")");
        QCOMPARE(lines.at(1), command);
        QCOMPARE(lines.at(4), "  set cover to artwork url of current track");
    }

    // Chrome, Brave, Arc and Dia share one script form and differ only in the application id, so
    // their rows replace the id in a copy of the Chrome head. The part after the head is the page
    // script with the action's statement in its %1.
    void browserScripts_data()
    {
        QTest::addColumn<MediaSource>("source");
        QTest::addColumn<std::optional<MediaAction>>("action");
        QTest::addColumn<QString>("expected");
        const QString chromeHead
            = QStringLiteral("tell application id \"com.google.Chrome\"\nif (count windows) is 0 "
                             "then error \"Open a YouTube tab first.\"\nreturn execute active "
                             "tab of front window javascript \"");
        QTest::newRow("chrome reading")
            << MediaSource::chrome << none() << chromeHead + page.arg("") + "\"\nend tell";
        QTest::newRow("brave play or pause")
            << MediaSource::brave << std::optional(MediaAction::toggle())
            << QString(chromeHead).replace("com.google.Chrome", "com.brave.Browser")
                + page.arg("if(v.paused){v.play()}else{v.pause()};") + "\"\nend tell";
        QTest::newRow("arc next")
            << MediaSource::arc << std::optional(MediaAction::next())
            << QString(chromeHead).replace("com.google.Chrome", "company.thebrowser.Browser")
                + page.arg("document.querySelector('.ytp-next-button')?.click();") + "\"\nend tell";
        // The page has no step back here: "previous" sets the video to its start instead of
        // clicking a button.
        QTest::newRow("dia previous restarts")
            << MediaSource::dia << std::optional(MediaAction::previous())
            << QString(chromeHead).replace("com.google.Chrome", "company.thebrowser.dia")
                + page.arg("v.currentTime=0;") + "\"\nend tell";
        // Safari takes the page script through "do JavaScript" and names the tab after it, so the
        // row spells out its own head and tail. The 300 is held to the duration of 240 that
        // browserScripts() passes.
        QTest::newRow("safari seek past the end")
            << MediaSource::safari << std::optional(MediaAction::seek(300))
            << "tell application id \"com.apple.Safari\"\nif (count windows) is 0 then error \"Open a "
               "YouTube tab "
               "first.\"\nreturn do JavaScript \""
                + page.arg("v.currentTime=240.0;") + "\" in current tab of front window\nend tell";
    }

    // The duration is 240 for every row, but it shows only in the seek row.
    void browserScripts()
    {
        QFETCH(MediaSource, source);
        QFETCH(std::optional<MediaAction>, action);
        QFETCH(QString, expected);
        QCOMPARE(MediaScripts::source(source, action, 240), expected);
    }

    // A seek needs a duration to be held to, so a duration of 0 refuses it for players and
    // browsers alike. The system source has no script and is refused even for a plain reading.
    void refusals_data()
    {
        QTest::addColumn<MediaSource>("source");
        QTest::addColumn<std::optional<MediaAction>>("action");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("message");
        QTest::newRow("system") << MediaSource::system << none() << 0.0
                                << "System media uses the native bridge.";
        QTest::newRow("player seek without timeline")
            << MediaSource::spotify << std::optional(MediaAction::seek(5)) << 0.0
            << "This item has no seekable timeline.";
        QTest::newRow("browser seek without timeline")
            << MediaSource::chrome << std::optional(MediaAction::seek(5)) << 0.0
            << "This item has no seekable timeline.";
    }

    // The built text is dropped, as only the thrown message counts; a case that builds a script
    // after all gives an empty message and fails.
    void refusals()
    {
        QFETCH(MediaSource, source);
        QFETCH(std::optional<MediaAction>, action);
        QFETCH(double, duration);
        QFETCH(QString, message);
        QCOMPARE(thrown([&] { MediaScripts::source(source, action, duration); }), message);
    }

    // Besides the quotes put around the text, each inner quote gets a backslash and each backslash
    // is doubled. Without the doubling, a backslash of the text would escape the character after
    // it.
    void quoting()
    {
        QCOMPARE(MediaScripts::quoted("com.spotify.client"), "\"com.spotify.client\"");
        QCOMPARE(MediaScripts::quoted("say \"hi\" \\ bye"), "\"say \\\"hi\\\" \\\\ bye\"");
    }

    // Expected values start from an idle snapshot and set only what the reply provides, so each
    // row also shows which fields keep their idle values.
    void decodesPlayers_data()
    {
        QTest::addColumn<MediaSource>("source");
        QTest::addColumn<QJsonArray>("reply");
        QTest::addColumn<PlaybackSnapshot>("expected");

        PlaybackSnapshot spotify = PlaybackSnapshot::idle(at);
        spotify.title = "Song";
        spotify.artist = "Band";
        spotify.album = "Record";
        spotify.duration = 215;
        spotify.elapsed = 12.5;
        spotify.playing = true;
        spotify.artworkURL = QUrl("https://i.scdn.co/image/ab67");
        spotify.source = "Spotify";
        // Spotify gives the duration in milliseconds but the position in seconds: 215000 becomes
        // 215, while 12.5 stays as it is. Its seventh item is the cover's address, which goes to
        // artworkURL and not to artwork.
        QTest::newRow("spotify counts milliseconds")
            << MediaSource::spotify
            << QJsonArray { "Song", "Band", "Record", 215000, 12.5, true, "https://i.scdn.co/image/ab67" }
            << spotify;

        PlaybackSnapshot music = PlaybackSnapshot::idle(at);
        music.title = "Song";
        music.duration = 215;
        music.source = "Apple Music";
        // Music gives the duration in seconds already, so 215 stays 215; dividing it as for
        // Spotify would make it 0.215.
        QTest::newRow("music without cover")
            << MediaSource::music << QJsonArray { "Song", "", "", 215, 0, false, "" } << music;
        // The cover is the one item that may be left out: six items decode just like seven with an
        // empty cover.
        QTest::newRow("six items") << MediaSource::music << QJsonArray { "Song", "", "", 215, 0, false }
                                   << music;
        // Extra items are ignored, not refused.
        QTest::newRow("items past the seventh")
            << MediaSource::music << QJsonArray { "Song", "", "", 215, 0, false, "", "more" } << music;
        // Music's cover travels as base64 and ends up in artwork as the bytes of the picture.
        PlaybackSnapshot withCover = music;
        withCover.artwork = png();
        QTest::newRow("music cover")
            << MediaSource::music
            << QJsonArray { "Song", "", "", 215, 0, false, QString::fromLatin1(png().toBase64()) }
            << withCover;
        // Cover bytes that are no picture cost the cover alone; title and duration are still read.
        QTest::newRow("music cover that is no picture")
            << MediaSource::music << QJsonArray { "Song", "", "", 215, 0, false, "bm90IGEgcGljdHVyZQ==" }
            << music;

        PlaybackSnapshot stopped = PlaybackSnapshot::idle(at);
        stopped.source = "Spotify";
        // The list that the script returns for a stopped player decodes to the idle snapshot, with
        // only the source name added.
        QTest::newRow("stopped") << MediaSource::spotify
                                 << QJsonArray { "Nothing playing", "", "", 0, 0, false, "" } << stopped;
        PlaybackSnapshot missing = stopped;
        missing.source = "Apple Music";
        // Nulls count as items, so six of them pass the length check and each field falls back to
        // its idle value.
        QTest::newRow("missing items")
            << MediaSource::music << QJsonArray { QJsonValue(), QJsonValue(), QJsonValue(),
                                                  QJsonValue(), QJsonValue(), QJsonValue() }
            << missing;
    }

    void decodesPlayers()
    {
        QFETCH(MediaSource, source);
        QFETCH(QJsonArray, reply);
        QFETCH(PlaybackSnapshot, expected);
        QCOMPARE(MediaScripts::decode(reply, source, at), expected);
    }

    // A browser's reply is one string of JSON, unlike a player's list, and its duration is in
    // seconds. It brings a viewport but no cover, neither as bytes nor as an address.
    void decodesBrowsers()
    {
        const QString reply = QStringLiteral(
            R"({"viewport":{"x":0,"y":56,"width":1280,"height":720,"outerWidth":1280,"outerHeight":900,)"
            R"("innerWidth":1280,"innerHeight":800,"screenX":10,"screenY":20},"title":"A talk","artist":"Channel",)"
            R"("duration":600.5,"elapsed":61,"playing":true})");
        const PlaybackSnapshot read = MediaScripts::decode(reply, MediaSource::chrome, at);
        QCOMPARE(read.title, "A talk");
        QCOMPARE(read.artist, "Channel");
        QCOMPARE(read.album, "");
        QCOMPARE(read.duration, 600.5);
        QCOMPARE(read.elapsed, 61.0);
        QVERIFY(read.playing);
        QCOMPARE(read.source, "Chrome/Chromium · YouTube");
        QCOMPARE(read.timestamp, at);
        QVERIFY(!read.artwork && !read.artworkURL);
        QVERIFY(read.videoViewport);
        QCOMPARE(read.videoViewport->screenY, 20.0);

        // The title is the only field a browser reply must have. The artist falls back to
        // "YouTube", the times to 0, playing to false, and the viewport stays absent.
        const PlaybackSnapshot bare
            = MediaScripts::decode(QString(R"({"title":"Only"})"), MediaSource::safari, at);
        QCOMPARE(bare.artist, "YouTube");
        QCOMPARE(bare.duration, 0.0);
        QCOMPARE(bare.elapsed, 0.0);
        QVERIFY(!bare.playing);
        QVERIFY(!bare.videoViewport);
    }

    // Two kinds of refusal: a player's reply has to be a list of at least six items, and a
    // browser's reply has to be text holding a JSON object with a title that is a string.
    void refusesReplies_data()
    {
        QTest::addColumn<MediaSource>("source");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("message");
        // Five items are one short of the six that decodesPlayers() accepts.
        QTest::newRow("a short list")
            << MediaSource::spotify << QJsonValue(QJsonArray { "a", "b", "c", 1, 2 })
            << "The player returned an unexpected response.";
        QTest::newRow("a player's text")
            << MediaSource::spotify << QJsonValue("text") << "The player returned an unexpected response.";
        // This parses as JSON but is no object, so it counts as missing metadata and not as
        // unreadable text.
        QTest::newRow("a JSON array") << MediaSource::chrome << QJsonValue("[1,2]") << noMetadata;
        QTest::newRow("an empty object") << MediaSource::chrome << QJsonValue("{}") << noMetadata;
        QTest::newRow("a title that is no text")
            << MediaSource::brave << QJsonValue(R"({"title":4})") << noMetadata;
        QTest::newRow("no text at all")
            << MediaSource::chrome << QJsonValue(QJsonArray { "a" }) << noMetadata;
    }

    void refusesReplies()
    {
        QFETCH(MediaSource, source);
        QFETCH(QJsonValue, reply);
        QFETCH(QString, message);
        QCOMPARE(thrown([&] { MediaScripts::decode(reply, source, at); }), message);
    }

    // A reply that is no JSON gets a sentence, not the parser's words.
    void notJsonGivesASentence_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("plain words") << u"not json"_qs;
        // The title could be read from the start of this text, but the unfinished object is
        // refused as a whole.
        QTest::newRow("an unfinished object") << u"{\"title\":\"A\""_qs;
    }
    void notJsonGivesASentence()
    {
        QFETCH(QString, reply);
        const QString message = thrown([&] { MediaScripts::decode(QJsonValue(reply), MediaSource::chrome, at); });
        QCOMPARE(message, u"The browser\u2019s video details could not be read. Reload the YouTube tab, then "
                          u"refresh."_qs);
    }

    // Every script the builder makes compiles to the request it was made of; a text that
    // differs in any way does not.
    void compilesWhatTheBuilderMakes_data()
    {
        QTest::addColumn<MediaSource>("source");
        QTest::addColumn<std::optional<MediaAction>>("action");
        // The seeks cover a whole number, the lower edge and a fraction, the forms in which the
        // builder writes a position.
        const QList<std::optional<MediaAction>> actions { none(),
                                                          MediaAction::toggle(),
                                                          MediaAction::next(),
                                                          MediaAction::previous(),
                                                          MediaAction::seek(95),
                                                          MediaAction::seek(0),
                                                          MediaAction::seek(93.25) };
        for (const MediaSource source : allMediaSources()) {
            // MediaScripts::source() throws for the system source, so there is no text to compile.
            if (source == MediaSource::system) {
                continue;
            }
            for (int index = 0; index < actions.size(); ++index) {
                QTest::addRow("%s %d", qPrintable(toString(source)), index) << source << actions.at(index);
            }
        }
    }

    // The duration of 240 lies above each seek in the table, so no target is changed on the way
    // into the text. A seek past it would be written as 240.0 and come back as another action than
    // the one put in.
    void compilesWhatTheBuilderMakes()
    {
        QFETCH(MediaSource, source);
        QFETCH(std::optional<MediaAction>, action);
        const QString text
            = "with timeout of 10 seconds\n" + MediaScripts::source(source, action, 240) + "\nend timeout";
        const std::optional<ScriptRequest> request = ScriptRequest::compile(text);
        QVERIFY(request);
        QCOMPARE(toString(request->source), toString(source));
        QCOMPARE(request->action, action);
        QCOMPARE(request->timeout, 10s);
    }

    // Each row but the empty one spoils one thing in a text that would otherwise compile. If the
    // builder's wording changes and a replace finds nothing, the text stays valid and its row
    // fails, which tells that the row needs the new wording.
    void refusesOtherTexts_data()
    {
        QTest::addColumn<QString>("text");
        const QString spotify = MediaScripts::source(MediaSource::spotify, none(), 0);
        const QString chrome = MediaScripts::source(MediaSource::chrome, MediaAction::next(), 0);
        const auto wrap = [](const QString &body) -> QString {
            return "with timeout of 10 seconds\n" + body + "\nend timeout";
        };
        QTest::newRow("no wrapper") << spotify;
        QTest::newRow("no time-out") << wrap(spotify).replace("10 seconds", "0 seconds");
        QTest::newRow("time-out in words") << wrap(spotify).replace("10 seconds", "ten seconds");
        QTest::newRow("another application")
            << wrap(QString(spotify).replace("com.spotify.client", "org.example.player"));
        QTest::newRow("the system") << wrap(QString(spotify).replace("com.spotify.client", ""));
        // The pattern is the line of two spaces that a reading keeps for its command, so the new
        // command stands exactly where a real one would.
        QTest::newRow("another command") << wrap(QString(spotify).replace("\n  \n", "\n  quit\n"));
        QTest::newRow("a changed line") << wrap(QString(spotify).replace("artwork url", "artwork file"));
        // The value is a valid number, but the builder writes positions as plain decimals such as
        // 240.0, and other spellings are not taken.
        QTest::newRow("a seek in exponent form")
            << wrap(QString(spotify).replace("\n  \n", "\n  set player position to 1e3\n"));
        QTest::newRow("a changed page")
            << wrap(QString(chrome).replace("includes(location.hostname)", "includes(1)"));
        // Replaces the statement in the %1 place of the page script, where only the builder's own
        // statements are accepted.
        QTest::newRow("another statement") << wrap(
            QString(chrome).replace("document.querySelector('.ytp-next-button')?.click();", "alert(1);"));
        // The extra line is inside the wrapper, so the wrapper itself is still correct and the
        // script body has to be compared to its end.
        QTest::newRow("a line more") << wrap(chrome + "\nbeep");
        QTest::newRow("empty") << QString();
    }

    void refusesOtherTexts()
    {
        QFETCH(QString, text);
        QVERIFY(!ScriptRequest::compile(text));
    }

    // A player's failure reaches the user as a sentence of ours, never as the bus's own text;
    // one that says nothing stays without a message, which the service words itself.
    void playerFailuresAreSentences_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("bus");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("busText");
        // Optional, because no message at all and an empty message are different outcomes.
        QTest::addColumn<std::optional<QString>>("message");

        const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
        // Carries an instance suffix, so the row also needs the engine to take this bus name as a
        // player of the chrome source.
        const QString chromium = QStringLiteral("org.mpris.MediaPlayer2.chromium.instance4711");
        const auto refused = int(PlayerFailure::Kind::refused);
        const std::optional<QString> turnedDown(QStringLiteral("The player refused the request."));
        QTest::newRow("player refuses with the bus's text")
            << int(MediaSource::spotify) << spotify << refused
            << QStringLiteral("No such method \u2018GetAll\u2019 in interface at object path /org/mpris/MediaPlayer2")
            << turnedDown;
        QTest::newRow("browser refuses with the bus's text")
            << int(MediaSource::chrome) << chromium << refused
            << QStringLiteral("org.freedesktop.DBus.Error.AccessDenied") << turnedDown;
        QTest::newRow("refused without a text") << int(MediaSource::spotify) << spotify << refused << QString()
                                                << std::optional<QString>();
        QTest::newRow("no answer") << int(MediaSource::spotify) << spotify << int(PlayerFailure::Kind::noAnswer)
                                   << QStringLiteral("Did not receive a reply.")
                                   << std::optional(QStringLiteral("The player did not answer within 10 seconds."));
        // A player that leaves while it is asked gets the same sentence as one that was not
        // running, as the cache test below shows for an engine without a bus.
        QTest::newRow("player gone") << int(MediaSource::spotify) << spotify << int(PlayerFailure::Kind::gone)
                                     << QStringLiteral("The name is not activatable")
                                     << std::optional(QStringLiteral("Open Spotify, then refresh."));
    }

    void playerFailuresAreSentences()
    {
        QFETCH(int, source);
        QFETCH(QString, bus);
        QFETCH(int, kind);
        QFETCH(QString, busText);
        QFETCH(std::optional<QString>, message);

        MemoryPlayerBus players;
        // The player is put on the bus before its failure is set, so the engine finds it and the
        // outcome comes from the failed call, not from a missing player.
        players.setPlayer(bus, { { QStringLiteral("PlaybackStatus"), QStringLiteral("Playing") } });
        players.setFailure(bus, PlayerFailure { PlayerFailure::Kind(kind), busText });
        ScriptEngine engine(&players);
        const ScriptOutcome outcome = engine.run("with timeout of 10 seconds\n"
                                                 + MediaScripts::source(MediaSource(source), none(), 0)
                                                 + "\nend timeout");
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.message, message);
    }

    // Each text compiles once; a new text that finds 24 stored empties the whole cache first,
    // and a text that does not compile is never stored.
    void cacheCompilesOncePerTextAndEmptiesAtTheTwentyFifth()
    {
        // Runs without a bus, so only compiling and storing are at work here.
        ScriptEngine engine(nullptr);
        // Each number of seconds lies below the duration of 240 and is written as it is, so each
        // gives a text, and a cache entry, of its own.
        const auto seek = [](int seconds) -> QString {
            return "with timeout of 10 seconds\n"
                + MediaScripts::source(MediaSource::spotify, MediaAction::seek(seconds), 240)
                + "\nend timeout";
        };
        // No player runs, so every run fails; what is compiled is kept all the same.
        QCOMPARE(engine.run(seek(1)).message, std::optional(QStringLiteral("Open Spotify, then refresh.")));
        engine.run(seek(1));
        QCOMPARE(engine.compilations(), 1);
        QCOMPARE(engine.size(), 1);

        QCOMPARE(engine.run("tell application \"Finder\" to quit").message,
                 std::optional(QStringLiteral("The script could not be compiled.")));
        QCOMPARE(engine.size(), 1);

        // Adds 23 texts to the one already stored, which fills the cache to 24 without emptying
        // it; the first text is still there.
        for (int second = 2; second <= 24; ++second) {
            engine.run(seek(second));
        }
        QCOMPARE(engine.size(), 24);
        QVERIFY(engine.contains(seek(1)));

        // The 25th text finds 24 stored, so all of them go and it remains alone: the size falls to
        // 1, not to 24 as it would if just the oldest were dropped.
        engine.run(seek(25));
        QCOMPARE(engine.size(), 1);
        QVERIFY(engine.contains(seek(25)));
        // Measured as a difference, so the check holds whether or not the refused text above was
        // counted. The first text went with the others and has to be compiled again, which brings
        // the size to 2.
        const int compiled = engine.compilations();
        engine.run(seek(1));
        QCOMPARE(engine.compilations(), compiled + 1);
        QCOMPARE(engine.size(), 2);
    }
};

// An application without a GUI is enough, since QImage reads and writes pictures without a window
// system.
QTEST_GUILESS_MAIN(MediaScriptsTest)
#include "MediaScriptsTest.moc"
