#include "platform/dbus/MprisBus.h"
#include "services/media/MediaService.h"
#include "support/FakeMprisPlayer.h"
#include "support/TestStore.h"
#include "ui/media/NowPlayingTile.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A started store with a now-playing tile, following a player on a private session bus.
class NowPlayingLiveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void announcedChangeReachesTheTileBetweenHeartbeats();
};

void NowPlayingLiveTest::announcedChangeReachesTheTileBetweenHeartbeats()
{
    FakeMprisPlayer player(u"halvorntest"_s);
    QVERIFY(player.isRegistered());
    player.setTrack(u"First"_s, u"Artist"_s, u"Album"_s, 215'000'000);
    MprisBus bus;
    TestStore test;
    test.environment.mediaPlayers = &bus;
    AppStore &store = test.create();
    store.add(u"nowPlayingExpanded"_s);
    const DockWidget widget = store.widgets().constLast();
    store.start();
    MediaService &media = store.media();
    media.connectTo(MediaSource::system);
    QTRY_COMPARE(media.snapshot().title, u"First"_s);

    // Left alone, the player is read on the heartbeat's beat and no faster: once every 2 s.
    const int before = player.readings;
    for (int second = 0; second < 10; ++second) {
        test.clock.advance(1s);
        QTRY_VERIFY(!media.isLoading());
    }
    QVERIFY2(player.readings - before <= 5, qPrintable(QString::number(player.readings - before)));
    QVERIFY(player.readings > before);

    // A change the player announces is read at once, well before the next beat.
    const NowPlayingTile tile(widget, test.clock.now(), media);
    int redraws = 0;
    connect(&tile, &TileView::changed, this, [&redraws] { ++redraws; });
    QSignalSpy announced(&bus, &MediaPlayerBus::playersChanged);
    player.setTrack(u"Second"_s, u"Other artist"_s, u"Album"_s, 180'000'000);
    player.status = u"Paused"_s;
    player.announce({ u"Metadata"_s, u"PlaybackStatus"_s });
    QVERIFY(announced.wait());
    test.clock.advance(100ms);
    QTRY_COMPARE(tile.titleLine(), u"Second"_s);
    QCOMPARE(tile.secondLine(), u"Other artist"_s);
    QCOMPARE(tile.playSymbol(), u"play.fill"_s);
    QVERIFY(redraws >= 1);
}

QTEST_MAIN(NowPlayingLiveTest)
#include "NowPlayingLiveTest.moc"
