#include "ui/media/NowPlayingTile.h"

#include "model/catalog/Catalog.h"
#include "services/media/MediaService.h"
#include "support/ManualClock.h"
#include "support/MemoryPlayerBus.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString playerBus = u"org.mpris.MediaPlayer2.vlc"_s;

// A track of 3:35 at 0:10, or at the given second.
QVariantMap player(const QString &status, qint64 positionSeconds = 10)
{
    const QVariantMap metadata {
        { u"mpris:trackid"_s, u"/track/1"_s },
        { u"xesam:title"_s, u"Song"_s },
        { u"xesam:artist"_s, QStringList { u"Artist"_s } },
        { u"mpris:length"_s, QVariant::fromValue<qint64>(215'000'000) },
    };
    return {
        { u"PlaybackStatus"_s, status },
        { u"Position"_s, QVariant::fromValue<qint64>(positionSeconds * 1'000'000) },
        { u"Rate"_s, 1.0 },
        { u"Metadata"_s, metadata },
    };
}

// The service state of one row of the tile's table.
enum class State
{
    disconnected,
    nothingPlaying,
    playing,
    paused,
    playedPastTheEnd,
};

void reach(State state, MediaService &service, MemoryPlayerBus &players)
{
    switch (state) {
    case State::disconnected:
        players.setPlayer(playerBus, player(u"Playing"_s));
        service.connectTo(MediaSource::system);
        QTRY_VERIFY(!service.isLoading());
        service.disconnectSource(false);
        return;
    case State::nothingPlaying:
        break;
    case State::playing:
        players.setPlayer(playerBus, player(u"Playing"_s));
        break;
    case State::paused:
        players.setPlayer(playerBus, player(u"Paused"_s));
        break;
    case State::playedPastTheEnd:
        players.setPlayer(playerBus, player(u"Playing"_s, 300));
        break;
    }
    service.connectTo(MediaSource::system);
    QTRY_VERIFY(!service.isLoading());
}

} // namespace

Q_DECLARE_METATYPE(State)

class NowPlayingTileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheStateTable_data();
    void followsTheStateTable();
    void ticksOnlyWhileTheTimeMoves();
    void redrawsOnlyWhenTheReadingShowsSomethingElse();
    void transportSymbolsReachThePlayer_data();
    void transportSymbolsReachThePlayer();
};

void NowPlayingTileTest::followsTheStateTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<State>("state");
    // What the tile writes, in drawing order, empty lines left out.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("symbol");
    // The timeline's fill in a bar 215 wide, one unit a second; the other arrangements draw none.
    QTest::addColumn<double>("fill");

    const QString mini = u"nowPlayingMini"_s;
    const QString video = u"nowPlayingYouTubeVideo"_s;
    const QString timeline = u"nowPlayingTimeline"_s;
    const QString standard = u"nowPlayingExpanded"_s;
    const QString play = u"play.fill"_s;
    const QString pause = u"pause.fill"_s;
    const QStringList none;

    // The tile is drawn 3 s after the reading: a playing reading has moved on by then.
    QTest::newRow("mini, disconnected") << mini << State::disconnected << none << play << 0.0;
    QTest::newRow("mini, nothing playing") << mini << State::nothingPlaying << none << play << 0.0;
    QTest::newRow("mini, playing") << mini << State::playing << none << pause << 0.0;
    QTest::newRow("mini, paused") << mini << State::paused << none << play << 0.0;

    QTest::newRow("video, disconnected")
        << video << State::disconnected << QStringList { "YouTube" } << play << 0.0;
    QTest::newRow("video, nothing playing")
        << video << State::nothingPlaying << QStringList { "Nothing playing" } << play << 0.0;
    QTest::newRow("video, playing") << video << State::playing << QStringList { "Song" } << pause << 0.0;
    QTest::newRow("video, paused") << video << State::paused << QStringList { "Song" } << play << 0.0;

    QTest::newRow("timeline, disconnected")
        << timeline << State::disconnected << QStringList { "Connect a player", "00:00", "00:00" } << play
        << 0.0;
    QTest::newRow("timeline, nothing playing")
        << timeline << State::nothingPlaying << QStringList { "Nothing playing", "00:00", "00:00" } << play
        << 0.0;
    QTest::newRow("timeline, playing")
        << timeline << State::playing << QStringList { "Song", "Artist", "00:13", "03:35" } << pause << 13.0;
    QTest::newRow("timeline, paused")
        << timeline << State::paused << QStringList { "Song", "Artist", "00:10", "03:35" } << play << 10.0;
    QTest::newRow("timeline, played past the end")
        << timeline << State::playedPastTheEnd << QStringList { "Song", "Artist", "03:35", "03:35" } << pause
        << 215.0;

    QTest::newRow("standard, disconnected")
        << standard << State::disconnected
        << QStringList { "Connect a player", u"Music · Spotify · YouTube"_s } << play << 0.0;
    QTest::newRow("standard, nothing playing")
        << standard << State::nothingPlaying << QStringList { "Nothing playing" } << play << 0.0;
    QTest::newRow("standard, playing")
        << standard << State::playing << QStringList { "Song", "Artist" } << pause << 0.0;
    QTest::newRow("standard, paused")
        << standard << State::paused << QStringList { "Song", "Artist" } << play << 0.0;
    // Any other kind that reaches the tile is drawn as the standard one.
    QTest::newRow("unknown kind, playing")
        << u"nowPlayingSomethingNew"_s << State::playing << QStringList { "Song", "Artist" } << pause << 0.0;
}

void NowPlayingTileTest::followsTheStateTable()
{
    QFETCH(QString, kind);
    QFETCH(State, state);
    QFETCH(QStringList, texts);
    QFETCH(QString, symbol);
    QFETCH(double, fill);

    ManualClock clock;
    MemoryPlayerBus players;
    MediaService service(clock, &players);
    reach(state, service, players);
    const NowPlayingTile tile(DockWidget { QUuid::createUuid(), kind, {}, {} }, clock.now().addSecs(3),
                              service);

    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        // A kind the catalog lacks is drawn here as wide as the standard one.
        const QSize size(int(Catalog::find(Catalog::contains(kind) ? kind : u"nowPlayingExpanded"_s).width),
                         64);
        PaintRecorder recorder(size);
        {
            QPainter painter(&recorder);
            tile.paint(painter, QRectF(QPointF(), size), scheme);
        }
        QStringList drawn = recorder.texts();
        drawn.removeAll(QString());
        QCOMPARE(drawn, texts);
        // The words are in the scheme's ink: dark on light, light on dark.
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::text && !mark.text.isEmpty()) {
                QCOMPARE(mark.color.lightnessF() > 0.5, scheme == ColorScheme::dark);
            }
        }
    }
    QCOMPARE(tile.playSymbol(), symbol);
    if (tile.arrangement() == NowPlayingTile::Arrangement::timeline) {
        QCOMPARE(tile.fillWidth(215), fill);
    }
}

// The tile draws every second while a track with a timeline plays, and not at all while the
// time stands: an idle dock with a paused player stays asleep.
void NowPlayingTileTest::ticksOnlyWhileTheTimeMoves()
{
    MemoryPlayerBus players;
    TestStore test;
    test.environment.mediaPlayers = &players;
    AppStore &store = test.create();
    store.add(u"nowPlayingTimeline"_s);
    const WidgetTile tile(store.widgets().constLast(), store);
    MediaService &media = store.media();
    QCOMPARE(toString(tile.cadence()), u"still"_s);

    players.setPlayer(playerBus, player(u"Playing"_s));
    media.connectTo(MediaSource::system);
    QTRY_COMPARE(toString(tile.cadence()), u"second"_s);

    players.setPlayer(playerBus, player(u"Paused"_s));
    media.refresh();
    QTRY_COMPARE(toString(tile.cadence()), u"still"_s);

    // A live stream plays without a timeline: nothing to move on.
    QVariantMap stream = player(u"Playing"_s);
    QVariantMap metadata = stream.value(u"Metadata"_s).toMap();
    metadata.remove(u"mpris:length"_s);
    stream.insert(u"Metadata"_s, metadata);
    players.setPlayer(playerBus, stream);
    media.refresh();
    QTRY_VERIFY(!media.isLoading());
    QVERIFY(media.snapshot().playing);
    QCOMPARE(toString(tile.cadence()), u"still"_s);
}

void NowPlayingTileTest::redrawsOnlyWhenTheReadingShowsSomethingElse()
{
    ManualClock clock;
    MemoryPlayerBus players;
    players.setPlayer(playerBus, player(u"Paused"_s));
    MediaService service(clock, &players);
    service.connectTo(MediaSource::system);
    QTRY_VERIFY(!service.isLoading());
    const NowPlayingTile tile(DockWidget { QUuid::createUuid(), u"nowPlayingTimeline"_s, {}, {} },
                              clock.now(), service);
    int redraws = 0;
    connect(&tile, &TileView::changed, this, [&redraws] { ++redraws; });
    const auto readAgain = [&] {
        clock.advance(2s);
        service.refresh();
        QTRY_VERIFY(!service.isLoading());
    };

    // The same paused track, read later, shows the same.
    readAgain();
    QCOMPARE(redraws, 0);

    players.setPlayer(playerBus, player(u"Paused"_s, 42));
    readAgain();
    QCOMPARE(redraws, 1);
    QCOMPARE(tile.elapsedText(), u"00:42"_s);

    // A playing track's reading places its moving position anew each time.
    players.setPlayer(playerBus, player(u"Playing"_s, 42));
    readAgain();
    readAgain();
    QCOMPARE(redraws, 3);

    service.disconnectSource(false);
    QCOMPARE(redraws, 4);
    QCOMPARE(tile.titleLine(), u"Connect a player"_s);
}

void NowPlayingTileTest::transportSymbolsReachThePlayer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("connected");
    // Where the press lands: the centre of the control at this index, or -1 for the artwork.
    QTest::addColumn<int>("control");
    // What the player is asked; empty when the press is left to the dock (which opens the panel).
    QTest::addColumn<QString>("call");

    const QString standard = u"nowPlayingExpanded"_s;
    const QString timeline = u"nowPlayingTimeline"_s;
    QTest::newRow("standard, previous") << standard << true << 0 << u"Previous"_s;
    QTest::newRow("standard, play or pause") << standard << true << 1 << u"PlayPause"_s;
    QTest::newRow("standard, next") << standard << true << 2 << u"Next"_s;
    QTest::newRow("standard, artwork") << standard << true << -1 << QString();
    QTest::newRow("standard, no player yet") << standard << false << 2 << QString();
    QTest::newRow("timeline, play or pause") << timeline << true << 0 << u"PlayPause"_s;
    QTest::newRow("timeline, next") << timeline << true << 1 << u"Next"_s;
    QTest::newRow("timeline, artwork") << timeline << true << -1 << QString();
    QTest::newRow("mini, its middle") << u"nowPlayingMini"_s << true << -1 << QString();
}

// A press on a drawn transport symbol is the player's; anywhere else it is the dock's.
void NowPlayingTileTest::transportSymbolsReachThePlayer()
{
    QFETCH(QString, kind);
    QFETCH(bool, connected);
    QFETCH(int, control);
    QFETCH(QString, call);

    ManualClock clock;
    MemoryPlayerBus players;
    MediaService service(clock, &players);
    reach(connected ? State::playing : State::disconnected, service, players);
    NowPlayingTile tile(DockWidget { QUuid::createUuid(), kind, {}, {} }, clock.now(), service);
    const QRectF frame(0, 0, Catalog::find(kind).width - 16, 64);
    const QList<NowPlayingTile::Control> controls = tile.controls(frame);
    const QPointF point = control < 0 ? QPointF(frame.left() + 10, frame.center().y())
                                      : controls.value(control).symbol.center();
    if (control >= 0) {
        QVERIFY(control < controls.size());
        // The symbol is small: a press a few points off its edge still reaches it.
        QVERIFY(tile.actionAt(controls.at(control).symbol.topRight() + QPointF(2, -2), frame)
                == tile.actionAt(point, frame));
    }

    QCOMPARE(tile.press(point, frame), !call.isEmpty());
    if (call.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(!players.calls().join(u' ').contains(u"PlayPause"_s));
        QVERIFY(!players.calls().join(u' ').contains(u"Next"_s));
        return;
    }
    QTRY_COMPARE(players.calls().value(0), call + u' ' + playerBus);
}

QTEST_MAIN(NowPlayingTileTest)
#include "NowPlayingTileTest.moc"
