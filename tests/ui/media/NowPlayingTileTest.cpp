#include "ui/media/NowPlayingTile.h"

#include "model/catalog/Catalog.h"
#include "services/media/MediaService.h"
#include "support/ManualClock.h"
#include "support/MemoryPlayerBus.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/tiles/host/TileClock.h"
#include "ui/tiles/host/WidgetTile.h"
#include "ui/tiles/host/WidgetTileContent.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QSignalSpy>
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
    void miniDarkensThePlaceholder();
    void videoShowsThePreviewsPlaceholder();
    void ticksEverySecondWhileShown();
    void redrawsOnlyWhenTheReadingShowsSomethingElse();
    void symbolsControlNothing_data();
    void symbolsControlNothing();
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

// Without a cover the mini tile shows the placeholder with its note in its circle, darkened, and
// the play state over it: white where white reads, the scheme's dark ink on a light tile.
void NowPlayingTileTest::miniDarkensThePlaceholder()
{
    ManualClock clock;
    MemoryPlayerBus players;
    MediaService service(clock, &players);
    reach(State::paused, service, players);
    QVERIFY(!service.snapshot().artwork);
    const NowPlayingTile tile(DockWidget { QUuid::createUuid(), u"nowPlayingMini"_s, {}, {} }, clock.now(), service);
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        PaintRecorder recorder(QSize(64, 64));
        {
            QPainter painter(&recorder);
            tile.paint(painter, QRectF(0, 0, 64, 64), scheme);
        }
        QList<QColor> symbols;
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::symbol) {
                symbols.append(mark.color);
            }
        }
        // The recorder reads a symbol's colour back from its picture: a step off in a channel.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                && std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
        };
        QCOMPARE(symbols.size(), 2);
        QVERIFY(near(symbols[0], ThemeColor::hue(ThemeColor::Hue::pink).resolve(scheme)));
        QVERIFY(near(symbols[1],
                     scheme == ColorScheme::dark ? QColor(Qt::white) : ThemeColor::primary().resolve(scheme)));
        const bool darkened = std::any_of(recorder.fills().cbegin(), recorder.fills().cend(), [](const auto &fill) {
            return fill.color == QColor(0, 0, 0, 51) && qFuzzyCompare(fill.rect.width(), 52.0);
        });
        QVERIFY(darkened);
    }
}

// Without a frame the video tile shows the preview's own placeholder, the red sign.
void NowPlayingTileTest::videoShowsThePreviewsPlaceholder()
{
    ManualClock clock;
    MemoryPlayerBus players;
    MediaService service(clock, &players);
    const NowPlayingTile tile(DockWidget { QUuid::createUuid(), u"nowPlayingYouTubeVideo"_s, {}, {} }, clock.now(),
                              service);
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        PaintRecorder recorder(QSize(114, 64));
        {
            QPainter painter(&recorder);
            tile.paint(painter, QRectF(0, 0, 98, 64), scheme);
        }
        QList<QColor> symbols;
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::symbol) {
                symbols.append(mark.color);
            }
        }
        QCOMPARE(symbols.size(), 1);
        // The 56-point band is centred in the tile's height.
        const auto backdrop = std::find_if(recorder.fills().cbegin(), recorder.fills().cend(),
                                           [](const auto &fill) { return fill.color == QColor(0, 0, 0, 89); });
        QVERIFY(backdrop != recorder.fills().cend());
        QCOMPARE(backdrop->rect, QRectF(0, 4, 98, 56));
        const QColor red = ThemeColor::hue(ThemeColor::Hue::red).resolve(scheme);
        QVERIFY(std::abs(symbols[0].red() - red.red()) <= 2 && std::abs(symbols[0].green() - red.green()) <= 2
                && std::abs(symbols[0].blue() - red.blue()) <= 2);
    }
}

// A shown now-playing tile draws every second whatever its player does, playing, paused or
// absent; once no such tile is shown, nothing of it wakes the dock.
void NowPlayingTileTest::ticksEverySecondWhileShown()
{
    MemoryPlayerBus players;
    TestStore test;
    test.environment.mediaPlayers = &players;
    AppStore &store = test.create();
    store.add(u"nowPlayingTimeline"_s);
    TileClock &clock = TileClock::of(store);
    QVERIFY(!clock.pendingBoundary());
    auto tile = std::make_unique<WidgetTile>(store.widgets().constLast(), store);
    MediaService &media = store.media();
    const auto ticksEachSecond = [&] {
        return toString(tile->cadence()) == u"second"_s && clock.pendingBoundary()
            && clock.now().msecsTo(*clock.pendingBoundary()) <= 1000;
    };
    QVERIFY(ticksEachSecond());

    players.setPlayer(playerBus, player(u"Paused"_s));
    media.connectTo(MediaSource::system);
    QTRY_VERIFY(!media.isLoading());
    QVERIFY(!media.snapshot().playing);
    QVERIFY(ticksEachSecond());
    // Each tick draws the tile for its new instant.
    QSignalSpy drawn(tile.get(), &WidgetTile::changed);
    const QDateTime boundary = *clock.pendingBoundary();
    test.clock.advance(std::chrono::milliseconds(clock.now().msecsTo(boundary)));
    QVERIFY(drawn.count() >= 1);
    QCOMPARE(tile->content().date(), boundary);

    tile.reset();
    QVERIFY(!clock.pendingBoundary());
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

void NowPlayingTileTest::symbolsControlNothing_data()
{
    QTest::addColumn<QString>("kind");
    // How many transport symbols the arrangement draws.
    QTest::addColumn<int>("symbols");
    QTest::newRow("standard") << u"nowPlayingExpanded"_s << 3;
    QTest::newRow("timeline") << u"nowPlayingTimeline"_s << 2;
    QTest::newRow("mini") << u"nowPlayingMini"_s << 0;
    QTest::newRow("video") << u"nowPlayingYouTubeVideo"_s << 0;
}

// The tile only shows the player: a press on a transport symbol, as anywhere else, is left to
// whoever shows the tile (the dock opens the panel), and the player is asked nothing.
void NowPlayingTileTest::symbolsControlNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, symbols);

    ManualClock clock;
    MemoryPlayerBus players;
    MediaService service(clock, &players);
    reach(State::playing, service, players);
    const QStringList asked = players.calls();
    NowPlayingTile tile(DockWidget { QUuid::createUuid(), kind, {}, {} }, clock.now(), service);
    const QRectF frame(0, 0, Catalog::find(kind).width - 16, 64);
    QList<QPointF> points { frame.center(), QPointF(frame.left() + 10, frame.center().y()) };
    const QList<NowPlayingTile::Symbol> drawn = tile.symbols(frame);
    QCOMPARE(drawn.size(), symbols);
    for (const NowPlayingTile::Symbol &symbol : drawn) {
        points.append(symbol.box.center());
    }
    for (const QPointF &point : std::as_const(points)) {
        QVERIFY(!tile.press(point, frame));
    }
    QTest::qWait(50);
    QCOMPARE(players.calls(), asked);
}

QTEST_MAIN(NowPlayingTileTest)
#include "NowPlayingTileTest.moc"
