/*
 * Drives MediaService against players held in memory and a clock that moves only when told, from
 * connecting through readings, commands and time-outs to disconnecting. Requests run on the
 * worker's thread and their results come back through the event loop, so the tests wait with QTRY_
 * macros for what should happen. Where something must not happen, they wait a short real time and
 * then check that the state is unchanged. Clock, bus and service are made in that order, so the
 * service is destroyed first, while the two it uses still exist.
 */
#include "services/media/MediaService.h"

#include "services/media/MediaWorker.h"
#include "support/ManualClock.h"
#include "support/MemoryPlayerBus.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The in-memory bus keeps its players under these names. By name spotify comes before vlc, which
// lets readsThePlayingPlayer() put the paused player first.
const QString spotifyBus = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString vlcBus = QStringLiteral("org.mpris.MediaPlayer2.vlc");

// Builds what a player publishes over MPRIS. Times are in microseconds there: the length of
// 215'000'000 is read as 215 seconds, and the position stands for 10 seconds. Only the status and
// the title differ between callers.
QVariantMap playerProperties(const QString &status, const QString &title)
{
    const QVariantMap metadata {
        { QStringLiteral("mpris:trackid"), QStringLiteral("/track/1") },
        { QStringLiteral("xesam:title"), title },
        { QStringLiteral("xesam:artist"), QStringList { QStringLiteral("Artist") } },
        { QStringLiteral("xesam:album"), QStringLiteral("Album") },
        { QStringLiteral("mpris:length"), QVariant::fromValue<qint64>(215'000'000) },
    };
    return {
        { QStringLiteral("PlaybackStatus"), status },
        { QStringLiteral("Position"), QVariant::fromValue<qint64>(10'000'000) },
        { QStringLiteral("Rate"), 1.0 },
        { QStringLiteral("Metadata"), metadata },
    };
}

} // namespace

class MediaServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sourceNames_data();
    void sourceNames();
    void startsDisconnected();
    void disconnectResetsState_data();
    void disconnectResetsState();
    void readsThePlayingPlayer();
    void commandsReachThePlayer();
    void noBusLeavesNothingPlaying();
    void silentSystemGivesUpAndDropsTheLateAnswer();
    void reconnectDropsTheEarlierAnswer();
    void workerThreadEndsWhileParked();
    void beatsWithoutAPlayerWaitForOne();
    void coverComesBackAfterNothingPlayed_data();
    void coverComesBackAfterNothingPlayed();
};

// The index of a name is also the expected enum value, so the list has to keep the order of
// MediaSource. A -1 marks text that must not parse: names are matched exactly, with no change of
// case and no trimming.
void MediaServiceTest::sourceNames_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("source");

    const QStringList names = { "system", "music", "spotify", "safari", "chrome", "brave", "arc", "dia" };
    for (int index = 0; index < names.size(); ++index) {
        QTest::newRow(qPrintable(names.at(index))) << names.at(index) << index;
    }
    QTest::newRow("capitalised") << "Spotify" << -1;
    QTest::newRow("leading space") << " music" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("unknown") << "firefox" << -1;
}

// Checks both directions, so a name that parses is also the name toString() writes.
void MediaServiceTest::sourceNames()
{
    QFETCH(QString, raw);
    QFETCH(int, source);

    const std::optional<MediaSource> parsed = mediaSourceFromString(raw);
    if (source < 0) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(static_cast<int>(*parsed), source);
    QCOMPARE(toString(*parsed), raw);
}

void MediaServiceTest::startsDisconnected()
{
    ManualClock clock;
    MemoryPlayerBus players;
    MediaService service(clock, &players);
    QVERIFY(!service.isConnected());
    QVERIFY(!service.isLoading());
    QCOMPARE(toString(service.source()), QStringLiteral("system"));
    QCOMPARE(service.snapshot().title, QStringLiteral("Nothing playing"));
    QVERIFY(!service.snapshot().playing);
    QVERIFY(service.error().isEmpty());
    QVERIFY(!service.video().isEnabled());
}

// The flag says whether the disconnect itself is to be remembered: true announces that no source
// is remembered any more, false leaves the remembered one alone.
void MediaServiceTest::disconnectResetsState_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("forget the remembered source") << true;
    QTest::newRow("keep the remembered source") << false;
}

void MediaServiceTest::disconnectResetsState()
{
    QFETCH(bool, remember);

    ManualClock clock;
    MemoryPlayerBus players;
    MediaService service(clock, &players);
    // Listens from before setSource() and setConnected(), so the counts at the end also show that
    // neither of them announces a remembered source.
    QSignalSpy remembered(&service, &MediaService::rememberedSourceChanged);
    QVERIFY(remembered.isValid());
    // Gives the state values that differ from a fresh service, so that the checks after the
    // disconnect can tell a reset from something never set.
    service.setSource(MediaSource::spotify);
    service.setConnected(true);
    service.video().setEnabled(true);
    service.video().setError("Connect a supported browser.");
    // These two spies start after the preparation and count only the signals of the disconnect.
    QSignalSpy changed(&service, &MediaService::changed);
    QSignalSpy videoChanged(&service.video(), &BrowserVideoPreview::changed);
    QVERIFY(changed.isValid());
    QVERIFY(videoChanged.isValid());

    service.disconnectSource(remember);

    QVERIFY(!service.isConnected());
    QVERIFY(!service.isLoading());
    // The source stays chosen; only the connection and what was read through it are dropped.
    QCOMPARE(toString(service.source()), QStringLiteral("spotify"));
    QCOMPARE(service.snapshot().title, QStringLiteral("Nothing playing"));
    QVERIFY(service.error().isEmpty());
    QVERIFY(!service.video().isEnabled());
    QVERIFY(service.video().error().isEmpty());
    QVERIFY(changed.count() >= 1);
    QVERIFY(videoChanged.count() >= 1);
    if (remember) {
        QCOMPARE(remembered.count(), 1);
        // The signal carries an empty optional, which stands for no remembered source.
        QVERIFY(!remembered.first().first().value<std::optional<MediaSource>>());
    } else {
        QCOMPARE(remembered.count(), 0);
    }
}

// A paused player comes second to one that plays, whatever their order on the bus.
void MediaServiceTest::readsThePlayingPlayer()
{
    ManualClock clock;
    MemoryPlayerBus players;
    players.setPlayer(spotifyBus, playerProperties(QStringLiteral("Paused"), QStringLiteral("Paused song")));
    players.setPlayer(vlcBus, playerProperties(QStringLiteral("Playing"), QStringLiteral("Playing song")));
    MediaService service(clock, &players);

    service.connectTo(MediaSource::system);

    // The reading is made on another thread; its result is applied only once the event loop runs,
    // which the macro takes care of.
    QTRY_VERIFY(!service.isLoading());
    QCOMPARE(service.snapshot().title, QStringLiteral("Playing song"));
    QCOMPARE(service.snapshot().artist, QStringLiteral("Artist"));
    QCOMPARE(service.snapshot().album, QStringLiteral("Album"));
    QCOMPARE(service.snapshot().duration, 215.0);
    QVERIFY(service.snapshot().playing);
    QVERIFY(service.error().isEmpty());
}

void MediaServiceTest::commandsReachThePlayer()
{
    ManualClock clock;
    MemoryPlayerBus players;
    players.setPlayer(spotifyBus, playerProperties(QStringLiteral("Playing"), QStringLiteral("Song")));
    MediaService service(clock, &players);
    service.connectTo(MediaSource::system);
    // Waits for the first reading to end, so that the loading and playing states checked below
    // belong to the command and not to the connect.
    QTRY_VERIFY(!service.isLoading());

    // The command goes to the player that plays, and the reading that follows shows its effect.
    service.control(MediaAction::toggle());
    QTRY_VERIFY(players.calls().contains(QStringLiteral("PlayPause ") + spotifyBus));
    QTRY_VERIFY(!service.snapshot().playing);
    QTRY_VERIFY(!service.isLoading());
    service.control(MediaAction::next());
    QTRY_VERIFY(players.calls().contains(QStringLiteral("Next ") + spotifyBus));
    // The toggle is the first call recorded, so connecting and reading sent no command of their
    // own.
    QCOMPARE(players.calls().first(), QStringLiteral("PlayPause ") + spotifyBus);
}

void MediaServiceTest::noBusLeavesNothingPlaying()
{
    ManualClock clock;
    MemoryPlayerBus players;
    players.setPlayer(spotifyBus, playerProperties(QStringLiteral("Playing"), QStringLiteral("Song")));
    // The player is still listed, but the bus cannot be reached, so the failure comes from the
    // connection and not from an empty bus.
    players.setConnected(false);
    MediaService service(clock, &players);

    service.connectTo(MediaSource::system);

    // Nothing could be asked: the request ends at once and says so.
    QVERIFY(!service.isLoading());
    QCOMPARE(service.error(),
             QStringLiteral("System media is unavailable on this computer. Connect a player directly."));
    QCOMPARE(service.snapshot().title, QStringLiteral("Nothing playing"));
    QVERIFY(!service.snapshot().playing);
}

void MediaServiceTest::silentSystemGivesUpAndDropsTheLateAnswer()
{
    ManualClock clock;
    MemoryPlayerBus players;
    players.setPlayer(spotifyBus, playerProperties(QStringLiteral("Playing"), QStringLiteral("Late song")));
    // Held, the bus lets a read begin but gives no answer until release(), which stands for a
    // system that stays silent.
    players.hold();
    MediaService service(clock, &players);

    service.connectTo(MediaSource::system);
    // One waiting read means the worker has reached the bus; only then is there an answer that can
    // come too late.
    QTRY_COMPARE(players.waiting(), 1);
    // Stops one millisecond short of the limit, where the request must still be under way; the
    // next millisecond ends it, which pins the limit exactly.
    clock.advance(MediaService::systemAnswerLimit - 1ms);
    QVERIFY(service.isLoading());
    QVERIFY(service.error().isEmpty());
    clock.advance(1ms);

    QVERIFY(!service.isLoading());
    QVERIFY(service.error().startsWith(QStringLiteral("System media did not respond")));
    players.release();
    QTRY_COMPARE(players.waiting(), 0);
    // The late answer must change nothing, so there is no change to wait for. This gives it time
    // to arrive before the state is checked once more.
    QTest::qWait(100);
    QCOMPARE(service.snapshot().title, QStringLiteral("Nothing playing"));
    QVERIFY(service.error().startsWith(QStringLiteral("System media did not respond")));
}

void MediaServiceTest::reconnectDropsTheEarlierAnswer()
{
    ManualClock clock;
    MemoryPlayerBus players;
    players.setPlayer(spotifyBus, playerProperties(QStringLiteral("Playing"), QStringLiteral("Old song")));
    players.hold();
    MediaService service(clock, &players);
    service.connectTo(MediaSource::system);
    QTRY_COMPARE(players.waiting(), 1);

    // Ends the first request while its read is still held. The second connect comes before the
    // release, so the earlier answer arrives when a newer request is under way.
    service.disconnectSource(false);
    players.setPlayer(spotifyBus, playerProperties(QStringLiteral("Playing"), QStringLiteral("New song")));
    service.connectTo(MediaSource::system);
    players.release();

    QTRY_VERIFY(!service.isLoading());
    QTRY_COMPARE(service.snapshot().title, QStringLiteral("New song"));
    // Leaves time for an answer still on its way, which would replace the new title if it were
    // applied.
    QTest::qWait(100);
    QCOMPARE(service.snapshot().title, QStringLiteral("New song"));
}

// Parked, the thread ends whenever it runs out of work, and work posted as it ends still runs.
void MediaServiceTest::workerThreadEndsWhileParked()
{
    MediaWorker worker;
    worker.setParked(true);
    // Atomic, because the worker's thread adds to it while the test's thread reads it. Each round
    // waits for the count, so no work still refers to it when the test ends.
    QAtomicInt done = 0;
    QVERIFY(!worker.isStarted());

    // Each round posts two pieces of work, so the count has to be twice the round and reaches 40
    // after the last. Lost work would leave it short, and work run twice would push it past the
    // value.
    for (int round = 1; round <= 20; ++round) {
        worker.post([&done] { done.fetchAndAddOrdered(1); });
        // Posted right behind the end of the previous run, or into a thread about to end.
        worker.post([&done] { done.fetchAndAddOrdered(1); });
        QTRY_COMPARE(done.loadAcquire(), 2 * round);
        QTRY_VERIFY(!worker.isStarted());
    }

    worker.setParked(false);
    worker.post([&done] { done.fetchAndAddOrdered(1); });
    // The 40 from the rounds plus this one.
    QTRY_COMPARE(done.loadAcquire(), 41);
    // A parked worker would end its thread in this time; one that is not parked keeps it running
    // without work, until parking it again lets it end.
    QTest::qWait(50);
    QVERIFY(worker.isStarted());
    worker.setParked(true);
    QTRY_VERIFY(!worker.isStarted());
}

void MediaServiceTest::beatsWithoutAPlayerWaitForOne()
{
    ManualClock clock;
    MemoryPlayerBus players;
    MediaService service(clock, &players);
    service.setNeeded(true);
    service.connectTo(MediaSource::system);
    QTRY_VERIFY(!service.isLoading());
    QVERIFY(players.isWatching());

    // No player: the beats ask nothing (a request would be under way at once).
    const int asked = players.reads();
    service.poll();
    QVERIFY(!service.isLoading());
    QCOMPARE(players.reads(), asked);

    // One comes and the bus says so: it is read, and the beats ask it again.
    players.setPlayer(spotifyBus, playerProperties(QStringLiteral("Paused"), QStringLiteral("Song")));
    players.announce();
    // The manual clock stands still by itself, so this second covers the time the service may let
    // pass between an announcement and the reading it causes.
    clock.advance(1s);
    QTRY_COMPARE(service.snapshot().title, QStringLiteral("Song"));
    QTRY_VERIFY(!service.isLoading());
    // A paused player counts as a player: the beat starts a request, and isLoading() is true
    // before the event loop runs again.
    service.poll();
    QVERIFY(service.isLoading());
    QTRY_VERIFY(!service.isLoading());

    // It goes; while no widget is shown nothing is heard, so the first beat after asks again.
    players.removePlayer(spotifyBus);
    players.announce();
    clock.advance(1s);
    QTRY_COMPARE(service.snapshot().title, QStringLiteral("Nothing playing"));
    QTRY_VERIFY(!service.isLoading());
    service.setNeeded(false);
    service.setNeeded(true);
    service.poll();
    QVERIFY(service.isLoading());
    QTRY_VERIFY(!service.isLoading());
    // The beat before has found no player, so this one asks nothing again.
    service.poll();
    QVERIFY(!service.isLoading());
}

// Takes both ways to a cover: through the system source, which finds whatever player is on the
// bus, and through a player connected directly.
void MediaServiceTest::coverComesBackAfterNothingPlayed_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("bus");
    QTest::newRow("system") << int(MediaSource::system) << vlcBus;
    QTest::newRow("spotify") << int(MediaSource::spotify) << spotifyBus;
}

// A reading that shows nothing in between (the player stopped or closed) does not cost the
// cover of the item that plays again: its address was fetched already, and is not fetched again.
void MediaServiceTest::coverComesBackAfterNothingPlayed()
{
    QFETCH(int, source);
    QFETCH(QString, bus);

    QTemporaryDir cache;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString coverPath = cache.filePath(QStringLiteral("cover.png"));
    QVERIFY(image.save(coverPath));
    QVariantMap playing = playerProperties(QStringLiteral("Playing"), QStringLiteral("Song"));
    QVariantMap metadata = playing.value(QStringLiteral("Metadata")).toMap();
    metadata.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(coverPath).toString());
    playing.insert(QStringLiteral("Metadata"), metadata);

    ManualClock clock;
    MemoryPlayerBus players;
    players.setPlayer(bus, playing);
    MediaService service(clock, &players, nullptr, ArtworkPolicy { {} });
    service.connectTo(MediaSource(source));
    QTRY_VERIFY(service.snapshot().artwork.has_value());
    // Copied, because the readings below replace the snapshot.
    const QByteArray cover = *service.snapshot().artwork;

    players.removePlayer(bus);
    QTRY_VERIFY(!service.isLoading());
    service.refresh();
    QTRY_VERIFY(!service.isLoading());
    QCOMPARE(service.snapshot().title, QStringLiteral("Nothing playing"));
    QVERIFY(!service.snapshot().artwork);

    // The same properties as before, cover address included, so the service meets an address it
    // already knows.
    players.setPlayer(bus, playing);
    service.refresh();
    QTRY_COMPARE(service.snapshot().title, QStringLiteral("Song"));
    QTRY_VERIFY(!service.isLoading());
    // Checked at once and without waiting: the cover has to be there when the reading ends, not to
    // follow from a later fetch.
    QCOMPARE(service.snapshot().artwork, std::optional(cover));
}

QTEST_GUILESS_MAIN(MediaServiceTest)
#include "MediaServiceTest.moc"
