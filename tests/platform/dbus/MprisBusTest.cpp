/*
 * Drives the media player bus against fake players that live on the test's own thread and answer
 * through its event loop. Requests block, so they run on another thread while the test thread
 * keeps handling events; the answer comes back as a value with an optional failure. Holding a fake
 * player's reply back and releasing it later lets the tests cover timeouts, parallel questions and
 * a thread that ends in mid-call. The watching tests use no second thread, since they only wait
 * for playersChanged.
 */
#include "platform/dbus/MprisBus.h"

#include "support/FakeMprisPlayer.h"

#include <QFuture>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

using namespace std::chrono_literals;

namespace {

// The bus's calls block until the player answers, so they run off the thread whose event loop
// serves the fake player, as they do on the media worker.
template<typename Call>
auto offThread(Call call)
{
    // The callable is copied to a pool thread, but what its lambda captures by reference stays on
    // the caller's stack. That holds because this function does not return before the future has
    // finished.
    QFuture future = QtConcurrent::run(call);
    while (!future.isFinished()) {
        // Without this the fake player could not reply, and a request would run until its time is
        // up.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return future.result();
}

} // namespace

class MprisBusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsAndReadsPlayers()
    {
        FakeMprisPlayer player(QStringLiteral("halvorntest"), QStringLiteral("Paused"));
        QVERIFY(player.isRegistered());
        // MPRIS counts time in microseconds: 215'000'000 is a track of 3 minutes 35 seconds, and
        // the position of 42'000'000 set below is 42 seconds into it.
        player.setTrack(QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Album"),
                        215'000'000, QStringLiteral("https://i.scdn.co/image/abc"));
        player.position = 42'000'000;
        MprisBus bus;
        QVERIFY(bus.isConnected());

        const PlayerAnswer<QStringList> players = offThread([&bus] { return bus.players(2s); });
        QVERIFY(!players.failure);
        // The session bus may hold other players too, so the list has to contain this one but need
        // not equal it.
        QVERIFY2(players.value.contains(player.busName()), qPrintable(players.value.join(u' ')));

        const PlayerAnswer<QVariantMap> read
            = offThread([&bus, &player] { return bus.properties(player.busName(), 2s); });
        QVERIFY(!read.failure);
        QCOMPARE(read.value.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        QCOMPARE(read.value.value(QStringLiteral("Position")).toLongLong(), 42'000'000);
        // Metadata is a map inside the property map. It has to come out as ordinary Qt types, or
        // toMap and toStringList would have nothing to give.
        const QVariantMap metadata = read.value.value(QStringLiteral("Metadata")).toMap();
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Song"));
        QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(), QStringList { "Artist" });
        QCOMPARE(metadata.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Album"));
        QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 215'000'000);
        QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).toString(), QStringLiteral("/track/1"));
    }

    void commandsArrive()
    {
        FakeMprisPlayer player(QStringLiteral("halvorntest"));
        QVERIFY(player.isRegistered());
        player.setTrack(QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Album"),
                        215'000'000);
        MprisBus bus;
        const QString name = player.busName();

        // What send and setPosition return is a failure, if there was one, so the negation means
        // that the command went through.
        QVERIFY(!offThread([&] { return bus.send(name, MediaPlayerBus::Command::playPause, 2s); }));
        QVERIFY(!offThread([&] { return bus.send(name, MediaPlayerBus::Command::next, 2s); }));
        // The track id is the one the fake gives its first track, as listsAndReadsPlayers reads it
        // back. 95 seconds lies within the 215 second track.
        QVERIFY(
            !offThread([&] { return bus.setPosition(name, QStringLiteral("/track/1"), 95'000'000, 2s); }));

        // offThread finishes one call before the next begins, so the order is fixed. The position
        // has to arrive unscaled, still in microseconds.
        QTRY_COMPARE(player.calls, (QStringList { "PlayPause", "Next", "SetPosition /track/1 95000000" }));
    }

    // A player that does not answer in time gives a failure rather than blocking on.
    void silentPlayerFails()
    {
        FakeMprisPlayer player(QStringLiteral("halvorntest"));
        QVERIFY(player.isRegistered());
        player.hold();
        MprisBus bus;

        // The limit is 200 ms to keep the test short, as the whole of it is waited out.
        const PlayerAnswer<QVariantMap> read
            = offThread([&bus, &player] { return bus.properties(player.busName(), 200ms); });
        QVERIFY(read.failure);
        QCOMPARE(read.failure->kind, PlayerFailure::Kind::noAnswer);
        player.release();
    }

    // Each player is asked at once, so a hung one holds up nobody: both hung players have their
    // question long before the first one's time allowed runs out.
    void playersAreAskedSideBySide()
    {
        FakeMprisPlayer first(QStringLiteral("halvorntest1"));
        FakeMprisPlayer second(QStringLiteral("halvorntest2"));
        FakeMprisPlayer answering(QStringLiteral("halvorntest3"), QStringLiteral("Paused"));
        QVERIFY(first.isRegistered() && second.isRegistered() && answering.isRegistered());
        first.hold();
        second.hold();
        MprisBus bus;
        const QStringList players { first.busName(), second.busName(), answering.busName() };
        // Started directly and not through offThread, because the test has to act between the
        // questions and the answers. Asked one after another, the second player would have to wait
        // up to 60 seconds for its turn, far longer than the check below keeps trying, so that
        // check would fail.
        QFuture asking = QtConcurrent::run([&] { return bus.propertiesOfEach(players, 60s); });
        QTRY_VERIFY(first.asked == 1 && second.asked == 1 && answering.asked == 1);
        // Released only after all three were asked; the replies then come well within the time
        // allowed, which is why no answer below may be a failure.
        first.release();
        second.release();
        while (!asking.isFinished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const QList<PlayerAnswer<QVariantMap>> answers = asking.result();
        QCOMPARE(answers.size(), 3);
        for (const PlayerAnswer<QVariantMap> &answer : answers) {
            QVERIFY(!answer.failure);
        }
        // Answers keep the order of the names passed in: index 2 belongs to the third name, the
        // one player created as Paused.
        QCOMPARE(answers.at(2).value.value(QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Paused"));
    }

    // A thread told to end gives up the call it waits on at once, whatever time it allowed.
    void aCallIsGivenUpWhenItsThreadEnds()
    {
        FakeMprisPlayer player(QStringLiteral("halvorntest"));
        QVERIFY(player.isRegistered());
        player.hold();
        MprisBus bus;
        QThread worker;
        QObject context;
        // Moving the context object makes invokeMethod queue the lambda to the worker's event
        // loop, so the blocking call happens there.
        context.moveToThread(&worker);
        // Empty until the call has returned, which tells a call that did not run from one that
        // failed. The worker writes it and the test reads it only after wait has succeeded, so the
        // two do not touch it at once.
        std::optional<PlayerAnswer<QVariantMap>> read;
        worker.start();
        QMetaObject::invokeMethod(&context, [&] { read = bus.properties(player.busName(), 60s); });
        // Makes sure the request is under way before the thread is told to end. Quitting earlier
        // could end the event loop before the lambda ran.
        QTRY_COMPARE(player.asked, 1);
        worker.quit();
        // The worker's loop cannot end while the lambda is still inside the call. A call that sat
        // out its 60 seconds would make this 5 second wait fail.
        QVERIFY(worker.wait(5000));
        QVERIFY(read && read->failure);
        QCOMPARE(read->failure->kind, PlayerFailure::Kind::noAnswer);
        player.release();
    }

    void goneOrNoBus()
    {
        MprisBus bus;
        const PlayerAnswer<QVariantMap> gone = offThread(
            [&bus] { return bus.properties(QStringLiteral("org.mpris.MediaPlayer2.nobody"), 2s); });
        QVERIFY(gone.failure);

        // A connection object for a name that was not connected before is a disconnected one, so
        // this stands for a machine without a session bus.
        MprisBus offline(QDBusConnection(QStringLiteral("never connected")));
        QVERIFY(!offline.isConnected());
        QVERIFY(offThread([&offline] { return offline.players(1s); }).failure);
    }

    // Changes a player announces reach the watcher, and only while it watches.
    void announcesChangesWhileWatching()
    {
        FakeMprisPlayer player(QStringLiteral("halvorntest"));
        QVERIFY(player.isRegistered());
        MprisBus bus;
        QSignalSpy changed(&bus, &MediaPlayerBus::playersChanged);

        bus.setWatching(true);
        player.status = QStringLiteral("Paused");
        player.announce({ QStringLiteral("PlaybackStatus") });
        // At least one signal is asked for, not an exact number, since one change may be told more
        // than once.
        QTRY_VERIFY(changed.count() >= 1);

        bus.setWatching(false);
        // Cleared after watching stops, so that what the first announcement caused is not counted
        // against the second.
        changed.clear();
        player.announce({ QStringLiteral("PlaybackStatus") });
        // That nothing arrives can only be seen by letting the event loop run for a while; the
        // count is then still 0.
        QTest::qWait(200);
        QCOMPARE(changed.count(), 0);
    }

    // While watching, a player that comes and one that goes are told too, and nothing else is.
    void announcesPlayersThatComeAndGo()
    {
        MprisBus bus;
        QSignalSpy changed(&bus, &MediaPlayerBus::playersChanged);
        bus.setWatching(true);

        // The name lacks the org.mpris.MediaPlayer2 prefix, so its coming must not be told as a
        // change of players.
        QVERIFY(QDBusConnection::sessionBus().registerService(QStringLiteral("org.halvorn.NotAPlayer")));
        QTest::qWait(200);
        QCOMPARE(changed.count(), 0);
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.halvorn.NotAPlayer"));

        // Held by pointer so that the player can be destroyed in mid-test, which takes its name
        // off the bus.
        auto player = std::make_unique<FakeMprisPlayer>(QStringLiteral("halvorncomes"));
        QVERIFY(player->isRegistered());
        QTRY_VERIFY(changed.count() >= 1);

        changed.clear();
        player.reset();
        QTRY_VERIFY(changed.count() >= 1);

        bus.setWatching(false);
        changed.clear();
        FakeMprisPlayer unheard(QStringLiteral("halvornunheard"));
        QVERIFY(unheard.isRegistered());
        QTest::qWait(200);
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(MprisBusTest)
#include "MprisBusTest.moc"
