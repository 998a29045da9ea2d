#include "platform/Clock.h"
#include "platform/audio/SoundServerModule.h"
#include "services/audio/AppVolumeRecovery.h"
#include "services/audio/ApplicationAudio.h"
#include "support/ManualClock.h"
#include "support/PrivatePulseServer.h"
#include "support/ProcessSignal.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

using Levels = QList<QList<quint32>>;

QList<quint32> both(quint32 level)
{
    return { level, level };
}

} // namespace

// Per-app volume on a PulseAudio server of the test's own, with players as separate programs
// and every level read back with pactl.
class AppVolumePulseTest : public QObject
{
    Q_OBJECT

    PrivatePulseServer m_pulse;
    std::shared_ptr<SoundServer> m_server;
    QTemporaryDir m_folder;
    int m_files = 0;

    QString recoveryFile() { return m_folder.filePath(QString::number(++m_files) + ".json"); }

    // A program with streams of its own; `lines` each add a stream (see pulse-streams).
    QProcess *streams(const QString &name, const QStringList &lines)
    {
        QProcess *player = m_pulse.spawn(HALVORN_PULSE_STREAMS, { name });
        for (const QString &line : lines) {
            player->write((line + "\n").toUtf8());
            if (!waitForLine(*player, "ready")) {
                return nullptr;
            }
        }
        return player;
    }

    static bool waitForLine(QProcess &process, const QByteArray &line)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (process.canReadLine()) {
                if (process.readLine().trimmed() == line) {
                    return true;
                }
                continue;
            }
            process.waitForReadyRead(200);
        }
        return false;
    }

    // Whether the mirror holds a stream of every process.
    bool mirrored(const QList<qint64> &pids)
    {
        for (const qint64 pid : pids) {
            const auto &streams = m_server->streams();
            if (std::none_of(streams.cbegin(), streams.cend(),
                             [pid](const SoundStream &stream) { return stream.pid == pid; })) {
                return false;
            }
        }
        return true;
    }

    // Waits until the mirror holds `count` streams of `pid` and every write of the controller is
    // answered, so what the server holds then is what the controller made of them.
    bool settled(const ApplicationAudio &audio, qint64 pid, int count)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            const auto &streams = m_server->streams();
            const auto held = std::count_if(streams.cbegin(), streams.cend(),
                                            [pid](const SoundStream &stream) { return stream.pid == pid; });
            if (held == count && audio.pendingWrites() == 0) {
                return true;
            }
            QTest::qWait(20);
        }
        qWarning() << "the controller's mirror has not settled on" << count << "streams of" << pid;
        return false;
    }

    // Adds a stream to `player` at the level the server chooses for the app.
    static bool addStream(QProcess &player)
    {
        player.write("play\n");
        return waitForLine(player, "ready");
    }

    // What the server remembers for the next stream of the app `name`; no level when nothing.
    struct Memory
    {
        QList<quint32> volume;
        QString device;
    };
    static Memory remembered(const QString &name)
    {
        QProcess reader;
        reader.start(HALVORN_PULSE_MEMORY, { "sink-input-by-application-name:" + name });
        Memory memory;
        if (!reader.waitForFinished() || reader.exitCode() != 0) {
            qWarning() << "the server's memory could not be read:" << reader.readAllStandardError();
            return memory;
        }
        for (const QByteArray &line : reader.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.first() == "volume") {
                for (const QByteArray &level : words.mid(1)) {
                    memory.volume.append(level.toUInt());
                }
            } else if (words.first() == "device") {
                memory.device = QString::fromUtf8(words.value(1));
            }
        }
        return memory;
    }

    // The server's index of the one stream of `pid`.
    QString indexOf(qint64 pid) const
    {
        for (const PrivatePulseServer::Input &input : m_pulse.inputs()) {
            if (input.pid == pid) {
                return QString::number(input.index);
            }
        }
        return {};
    }

    static std::optional<AudioProcessEntry> entryOf(const ApplicationAudio &audio, qint64 pid)
    {
        for (const AudioProcessEntry &entry : audio.processes()) {
            if (entry.pid == pid) {
                return entry;
            }
        }
        return std::nullopt;
    }

    // Lists the apps until the one of `pid` is there.
    static AudioProcessEntry listed(ApplicationAudio &audio, qint64 pid)
    {
        QDeadlineTimer deadline(20000);
        for (;;) {
            audio.refresh();
            if (const std::optional<AudioProcessEntry> entry = entryOf(audio, pid); entry || deadline.hasExpired()) {
                return entry.value_or(AudioProcessEntry {});
            }
            QTest::qWait(50);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_pulse.available()) {
            QSKIP("needs pulseaudio and pactl");
        }
        QVERIFY(m_pulse.start());
        m_server = SoundServerModule::open(Clock::system(), SoundServer::Mirror::streams);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->state() == SoundServer::State::ready, 20000);
        QVERIFY(m_server->cookie() != 0);
    }

    void cleanup() { m_pulse.endPlayers(); }

    void listsThePlayingAppsByName()
    {
        QProcess *self = m_pulse.play("Halvorn");
        QProcess *music = m_pulse.play("music");
        QProcess *firstZoom = m_pulse.play("Zoom");
        QTRY_VERIFY_WITH_TIMEOUT(mirrored({ firstZoom->processId() }), 20000);
        QProcess *secondZoom = m_pulse.play("Zoom");
        QProcess *paused = streams("Paused", { "pause" });
        QVERIFY(paused);
        const QList<qint64> pids { self->processId(), music->processId(), firstZoom->processId(),
                                   secondZoom->processId(), paused->processId() };
        QTRY_VERIFY_WITH_TIMEOUT(mirrored(pids), 20000);

        // The first player stands in for this program, whose streams are never listed.
        ApplicationAudio audio(m_server, recoveryFile(), qint32(self->processId()));
        audio.refresh();
        QStringList names;
        QList<qint64> order;
        for (const AudioProcessEntry &entry : audio.processes()) {
            names.append(entry.name);
            order.append(entry.pid);
        }
        QCOMPARE(names, QStringList({ "Zoom", "Zoom", "music" }));
        QCOMPARE(order, QList<qint64>({ firstZoom->processId(), secondZoom->processId(), music->processId() }));

        // A controlled app that goes silent stays listed; others that do are not.
        QProcess *quiet = streams("Quiet", { "play" });
        QVERIFY(quiet);
        const AudioProcessEntry entry = listed(audio, quiet->processId());
        audio.start(entry);
        QVERIFY(audio.volumes().contains(entry.id));
        quiet->write("cork\n");
        QVERIFY(waitForLine(*quiet, "corked"));
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_server->streams().cbegin(), m_server->streams().cend(),
                                             [&](const SoundStream &s) { return s.pid == quiet->processId() && s.corked; }),
                                 20000);
        audio.refresh();
        QVERIFY(entryOf(audio, quiet->processId()));
        audio.stop(entry.id);
        audio.refresh();
        QVERIFY(!entryOf(audio, quiet->processId()));
    }

    void setsAnAppsStreamsAndGivesThemBack()
    {
        QProcess *player = streams("Player", { "play 40000" });
        QVERIFY(player);
        const qint64 pid = player->processId();
        const QString file = recoveryFile();
        ApplicationAudio audio(m_server, file, qint32(::getpid()));
        const AudioProcessEntry entry = listed(audio, pid);
        QCOMPARE(entry.name, "Player");
        QCOMPARE(m_pulse.volumesOf(pid), Levels { both(40000) });

        // Enabling changes nothing, and needs no record.
        audio.start(entry);
        QCOMPARE(audio.volumes().value(entry.id), 1.0);
        QCOMPARE(m_pulse.volumesOf(pid), Levels { both(40000) });
        QVERIFY(!QFile::exists(file));

        audio.setVolume(entry.id, 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(20000) }, 20000);
        QVERIFY(QFile::exists(file));
        audio.toggleMute(entry.id);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(0) }, 20000);
        audio.toggleMute(entry.id);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(20000) }, 20000);

        // A new stream of the app joins at the app's volume.
        player->write("play 65536\n");
        QVERIFY(waitForLine(*player, "ready"));
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(20000), both(32768) }), 20000);

        audio.stop(entry.id);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(40000), both(65536) }), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(AppVolumeRecovery::read(file).apps.isEmpty(), 20000);

        // Restore All Playback gives the originals back too.
        audio.start(entry);
        audio.setVolume(entry.id, 0.25);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(10000), both(16384) }), 20000);
        audio.stop();
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(40000), both(65536) }), 20000);
        QVERIFY(audio.volumes().isEmpty());
        QCOMPARE(audio.error(), QString());

        // At quit the levels are back when finish() returns.
        audio.start(entry);
        audio.setVolume(entry.id, 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(20000), both(32768) }), 20000);
        audio.finish();
        QCOMPARE(m_pulse.volumesOf(pid), (Levels { both(40000), both(65536) }));
        QVERIFY(AppVolumeRecovery::read(file).apps.isEmpty());
    }

    // The server gives an app's new stream the level its last stream was set to: what it
    // remembers is the app's own level, never Halvorn's, also for another run of the app. A new
    // stream's original is the app's own level whatever happened before (a volume, a mute), so
    // the volume never compounds and Stop gives back the app's own.
    void newStreamsKeepTheAppsOwnLevel()
    {
        QProcess *player = streams("Remembered", { "play" });
        QVERIFY(player);
        const qint64 pid = player->processId();
        ApplicationAudio audio(m_server, recoveryFile(), qint32(::getpid()));
        const AudioProcessEntry entry = listed(audio, pid);
        QCOMPARE(m_pulse.volumesOf(pid), Levels { both(65536) });
        audio.start(entry);
        audio.setVolume(entry.id, 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(32768) }, 20000);
        QVERIFY(settled(audio, pid, 1));
        QProcess *otherRun = streams("Remembered", { "play" });
        QVERIFY(otherRun);
        QCOMPARE(m_pulse.volumesOf(otherRun->processId()), Levels { both(65536) });

        QVERIFY(addStream(*player));
        QVERIFY(settled(audio, pid, 2));
        QCOMPARE(m_pulse.volumesOf(pid), (Levels { both(32768), both(32768) }));
        QCOMPARE(audio.volumes().value(entry.id), 0.5);

        audio.toggleMute(entry.id);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(0), both(0) }), 20000);
        QVERIFY(addStream(*player));
        QVERIFY(settled(audio, pid, 3));
        audio.toggleMute(entry.id);
        QVERIFY(settled(audio, pid, 3));
        QCOMPARE(m_pulse.volumesOf(pid), (Levels { both(32768), both(32768), both(32768) }));

        audio.stop(entry.id);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(65536), both(65536), both(65536) }),
                                  20000);
        // What the server remembers of the app is its own level again.
        QVERIFY(addStream(*player));
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid).size(), 4, 20000);
        QCOMPARE(m_pulse.volumesOf(pid).last(), both(65536));
    }

    // The server saves a stream's level again whenever the stream changes while it plays at
    // Halvorn's level: what it remembers of the app is still the app's own level after that, so
    // the app's next run starts at it, and Stop gives back the app's own.
    void keepsTheAppsOwnLevelRememberedWhenAStreamChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("paused") << "cork";
        QTest::newRow("moved to another device") << "move";
        QTest::newRow("muted in another mixer") << "mute elsewhere";
        QTest::newRow("muted in Halvorn") << "mute";
    }
    void keepsTheAppsOwnLevelRememberedWhenAStreamChanges()
    {
        QFETCH(QString, change);
        const QString name = "Changing " + QString::fromLatin1(QTest::currentDataTag());
        QProcess *player = streams(name, { "play 40000" });
        QVERIFY(player);
        const qint64 pid = player->processId();
        ApplicationAudio audio(m_server, recoveryFile(), qint32(::getpid()));
        const AudioProcessEntry entry = listed(audio, pid);
        audio.start(entry);
        audio.setVolume(entry.id, 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(20000) }, 20000);
        QVERIFY(settled(audio, pid, 1));
        const QString index = indexOf(pid);
        std::optional<QByteArray> module;
        const auto unload = qScopeGuard([&] {
            if (module) {
                m_pulse.pactl({ "unload-module", QString::fromLatin1(module->trimmed()) });
            }
        });

        // Each waits until the server saw the change, and so saved the stream's level.
        const auto stream = [this, pid] {
            const auto &streams = m_server->streams();
            const auto found = std::find_if(streams.cbegin(), streams.cend(),
                                            [pid](const SoundStream &s) { return s.pid == pid; });
            return found == streams.cend() ? SoundStream {} : *found;
        };
        if (change == "cork") {
            player->write("cork\n");
            QVERIFY(waitForLine(*player, "corked"));
            QTRY_VERIFY_WITH_TIMEOUT(stream().corked, 20000);
        } else if (change == "move") {
            module = m_pulse.pactlOutput({ "load-module", "module-null-sink", "sink_name=second" });
            QVERIFY(module);
            QVERIFY(m_pulse.pactl({ "move-sink-input", index, "second" }));
            QTRY_COMPARE_WITH_TIMEOUT(remembered(name).device, "second", 20000);
        } else if (change == "mute elsewhere") {
            QVERIFY(m_pulse.pactl({ "set-sink-input-mute", index, "1" }));
            QTRY_VERIFY_WITH_TIMEOUT(stream().muted, 20000);
        } else {
            audio.toggleMute(entry.id);
            QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(0) }, 20000);
            QVERIFY(settled(audio, pid, 1));
        }
        QTRY_COMPARE_WITH_TIMEOUT(remembered(name).volume, both(40000), 20000);
        QProcess *nextRun = streams(name, { "play" });
        QVERIFY(nextRun);
        QCOMPARE(m_pulse.volumesOf(nextRun->processId()), Levels { both(40000) });

        audio.stop(entry.id);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(40000) }, 20000);
        QCOMPARE(remembered(name).volume, both(40000));
    }

    // Another mixer's level shows as the app's volume, and its mute as muted; Halvorn's mute
    // button takes that mute off again.
    void showsWhatAnotherMixerSets()
    {
        QProcess *player = streams("Mixed", { "play 40000" });
        QVERIFY(player);
        const qint64 pid = player->processId();
        ApplicationAudio audio(m_server, recoveryFile(), qint32(::getpid()));
        const AudioProcessEntry entry = listed(audio, pid);
        audio.start(entry);
        audio.setVolume(entry.id, 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(20000) }, 20000);
        QVERIFY(settled(audio, pid, 1));
        const QString index = QString::number(m_pulse.inputs().constLast().index);

        QVERIFY(m_pulse.pactl({ "set-sink-input-volume", index, "30000" }));
        QTRY_COMPARE_WITH_TIMEOUT(audio.volumes().value(entry.id), 0.75, 20000);
        // Louder than the app's own level: that is the app's own level now.
        QVERIFY(m_pulse.pactl({ "set-sink-input-volume", index, "50000" }));
        QTRY_COMPARE_WITH_TIMEOUT(audio.volumes().value(entry.id), 1.0, 20000);
        audio.setVolume(entry.id, 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(25000) }, 20000);

        QVERIFY(!audio.isMuted(entry.id));
        QVERIFY(m_pulse.pactl({ "set-sink-input-mute", index, "1" }));
        QTRY_VERIFY_WITH_TIMEOUT(audio.isMuted(entry.id), 20000);
        audio.toggleMute(entry.id);
        QTRY_VERIFY_WITH_TIMEOUT(!m_pulse.inputs().constLast().muted, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!audio.isMuted(entry.id), 20000);
        QCOMPARE(audio.volumes().value(entry.id), 0.5);
        QCOMPARE(m_pulse.volumesOf(pid), Levels { both(25000) });

        audio.stop(entry.id);
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(50000) }, 20000);
    }

    void refusesANinthApp()
    {
        ApplicationAudio audio(m_server, recoveryFile(), qint32(::getpid()));
        QList<AudioProcessEntry> entries;
        for (int i = 0; i < 9; ++i) {
            QProcess *player = m_pulse.play("app " + QString::number(i));
            entries.append(listed(audio, player->processId()));
        }
        for (int i = 0; i < 8; ++i) {
            audio.start(entries.at(i));
        }
        QCOMPARE(audio.volumes().size(), 8);
        audio.start(entries.at(8));
        QCOMPARE(audio.volumes().size(), 8);
        QCOMPARE(audio.error(), ApplicationAudio::limitMessage());
        audio.stop(entries.at(0).id);
        audio.start(entries.at(8));
        QVERIFY(audio.volumes().contains(entries.at(8).id));
        QCOMPARE(audio.error(), QString());
    }

    void letsGoOfAnAppThatQuits()
    {
        QProcess *player = m_pulse.play("leaving");
        ApplicationAudio audio(m_server, recoveryFile(), qint32(::getpid()));
        const AudioProcessEntry entry = listed(audio, player->processId());
        audio.start(entry);
        audio.setVolume(entry.id, 0.5);
        QSignalSpy routes(&audio, &ApplicationAudio::routesChanged);
        player->kill();
        QTRY_VERIFY_WITH_TIMEOUT(audio.volumes().isEmpty(), 20000);
        QCOMPARE(audio.error(), ApplicationAudio::routingChangedMessage());
        QCOMPARE(routes.count(), 1);
    }

    // Killed while it holds an app: what the server remembers of the app is its own level, so a
    // stream and a run of the app that start after the crash play at it, and the next start
    // gives every stream of the app its own level back.
    void givesLevelsBackAfterACrash()
    {
        QProcess *player = streams("Survivor", { "play 40000" });
        QVERIFY(player);
        const qint64 pid = player->processId();
        const QString file = recoveryFile();
        QProcess *holder = m_pulse.spawn(HALVORN_APP_VOLUME_HOLDER, { file, QString::number(pid), "0.3" });
        QVERIFY(waitForLine(*holder, "held"));
        QCOMPARE(m_pulse.volumesOf(pid), Levels { both(12000) });
        QVERIFY(addStream(*player));
        QVERIFY(waitForLine(*holder, "held"));
        QCOMPARE(AppVolumeRecovery::read(file).apps.value(0).streams.size(), 2);
        holder->kill();
        QVERIFY(holder->waitForFinished());
        QCOMPARE(m_pulse.volumesOf(pid), (Levels { both(12000), both(12000) }));
        QCOMPARE(AppVolumeRecovery::read(file).apps.size(), 1);
        QVERIFY(addStream(*player));
        QCOMPARE(m_pulse.volumesOf(pid), (Levels { both(12000), both(12000), both(40000) }));
        QProcess *nextRun = streams("Survivor", { "play" });
        QVERIFY(nextRun);
        QCOMPARE(m_pulse.volumesOf(nextRun->processId()), Levels { both(40000) });

        ApplicationAudio next(m_server, file, qint32(::getpid()));
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(40000), both(40000), both(40000) }),
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file) && AppVolumeRecovery::read(file).valid
                                     && AppVolumeRecovery::read(file).apps.isEmpty(),
                                 20000);
        QCOMPARE(remembered("Survivor").volume, both(40000));
    }

    // Killed while it holds an app at half its level, and another mixer sets one of its streams
    // before the next start: that stream keeps the level it was given, the other gets the app's
    // own back.
    void givesBackOnlyStreamsStillAtItsLevel()
    {
        QProcess *player = streams("Overruled", { "play 40000", "play 40000" });
        QVERIFY(player);
        const qint64 pid = player->processId();
        const QString file = recoveryFile();
        QProcess *holder = m_pulse.spawn(HALVORN_APP_VOLUME_HOLDER, { file, QString::number(pid), "0.5" });
        QVERIFY(waitForLine(*holder, "held"));
        QCOMPARE(m_pulse.volumesOf(pid), (Levels { both(20000), both(20000) }));
        holder->kill();
        QVERIFY(holder->waitForFinished());
        QVERIFY(m_pulse.pactl({ "set-sink-input-volume", indexOf(pid), "30000" }));
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), (Levels { both(30000), both(20000) }), 20000);

        ApplicationAudio next(m_server, file, qint32(::getpid()));
        QTRY_VERIFY_WITH_TIMEOUT(AppVolumeRecovery::read(file).valid && AppVolumeRecovery::read(file).apps.isEmpty(),
                                 20000);
        QCOMPARE(m_pulse.volumesOf(pid), (Levels { both(30000), both(40000) }));
    }

    // Killed while it holds an app whose stream then pauses, so the server saves Halvorn's level
    // for the app, and ends: the next start puts the app's own level back in the server's memory
    // for the app's next run; a level someone set there since stays.
    void putsTheAppsOwnLevelBackInTheServersMemoryAfterACrash_data()
    {
        QTest::addColumn<bool>("setSince");
        QTest::addColumn<QList<quint32>>("expected");
        QTest::newRow("Halvorn's level") << false << both(40000);
        QTest::newRow("a level set since") << true << both(30000);
    }
    void putsTheAppsOwnLevelBackInTheServersMemoryAfterACrash()
    {
        QFETCH(bool, setSince);
        QFETCH(QList<quint32>, expected);
        const QString name = "Departed " + QString::fromLatin1(QTest::currentDataTag());
        QProcess *player = streams(name, { "play 40000" });
        QVERIFY(player);
        const QString file = recoveryFile();
        QProcess *holder
            = m_pulse.spawn(HALVORN_APP_VOLUME_HOLDER, { file, QString::number(player->processId()), "0.3" });
        QVERIFY(waitForLine(*holder, "held"));
        QCOMPARE(remembered(name).volume, both(40000));
        holder->kill();
        QVERIFY(holder->waitForFinished());
        player->write("cork\n");
        QVERIFY(waitForLine(*player, "corked"));
        QTRY_COMPARE_WITH_TIMEOUT(remembered(name).volume, both(12000), 20000);
        if (setSince) {
            QProcess *other = streams(name, { "play" });
            QVERIFY(other);
            QVERIFY(m_pulse.pactl({ "set-sink-input-volume", indexOf(other->processId()), "30000" }));
            QTRY_COMPARE_WITH_TIMEOUT(remembered(name).volume, both(30000), 20000);
            other->kill();
            QVERIFY(other->waitForFinished());
        }
        player->kill();
        QVERIFY(player->waitForFinished());

        ApplicationAudio next(m_server, file, qint32(::getpid()));
        QTRY_VERIFY_WITH_TIMEOUT(AppVolumeRecovery::read(file).valid && AppVolumeRecovery::read(file).apps.isEmpty(),
                                 20000);
        QCOMPARE(remembered(name).volume, expected);
        QProcess *nextRun = streams(name, { "play" });
        QVERIFY(nextRun);
        QCOMPARE(m_pulse.volumesOf(nextRun->processId()), Levels { expected });
    }

    // A server that stops answering while it is told an app's own level holds nothing up: the
    // answer comes once the write limit is over, as for any other write.
    void givesUpOnAMemoryTheServerDoesNotAnswer()
    {
        QProcess *player = streams("Unanswered", { "play" });
        QVERIFY(player);
        ManualClock clock;
        const std::shared_ptr<SoundServer> server = SoundServerModule::open(clock, SoundServer::Mirror::streams);
        QTRY_VERIFY_WITH_TIMEOUT(server->state() == SoundServer::State::ready
                                     && std::any_of(server->streams().cbegin(), server->streams().cend(),
                                                    [&](const SoundStream &s) { return s.pid == player->processId(); }),
                                 20000);
        const quint32 index = indexOf(player->processId()).toUInt();
        QVERIFY(signalProcess(m_pulse.processId(), SIGSTOP));
        const auto resume = qScopeGuard([this] { signalProcess(m_pulse.processId(), SIGCONT); });
        QObject context;
        bool answered = false;
        server->rememberOwnVolume(index, both(65536), &context, [&answered] { answered = true; });
        QTest::qWait(50);
        QVERIFY(!answered);
        clock.advance(SoundServer::writeLimit);
        QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
    }

    // While a panel watches, the controller reaches the server again by itself after the server
    // restarts: its tries come further apart while the server is away, a few seconds apart at
    // most. Watched by nobody, nothing is scheduled for the server at all.
    void reconnectsAfterTheServerRestartsWhileWatched()
    {
        using namespace std::chrono_literals;
        ManualClock clock;
        const std::shared_ptr<SoundServer> server = SoundServerModule::open(clock, SoundServer::Mirror::streams);
        QTRY_VERIFY_WITH_TIMEOUT(server->state() == SoundServer::State::ready, 20000);
        ApplicationAudio audio(server, recoveryFile(), qint32(::getpid()));
        QSignalSpy serverChanged(&audio, &ApplicationAudio::serverChanged);
        audio.watch();

        m_pulse.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!audio.hasServer(), 20000);
        const int before = clock.scheduledCount();
        for (auto waited = 0ms; waited < 20s; waited += 250ms) {
            clock.advance(250ms);
            QTest::qWait(5);
        }
        const int tries = clock.scheduledCount() - before;
        // Each try may also arm its own connection limit.
        QVERIFY2(tries >= 2 && tries <= 20, qPrintable(QString::number(tries) + " timers in 20 s"));
        QVERIFY(!audio.hasServer());
        const int changes = serverChanged.count();

        QVERIFY(m_pulse.restart());
        auto waited = 0ms;
        QDeadlineTimer deadline(20000);
        while (server->state() != SoundServer::State::ready && !deadline.hasExpired()) {
            clock.advance(250ms);
            waited += 250ms;
            // Time for a try to reach the server.
            QTest::qWait(100);
        }
        QVERIFY2(server->state() == SoundServer::State::ready,
                 qPrintable(QString::number(waited.count()) + " ms of the clock without the server"));
        QVERIFY2(waited <= 8s, qPrintable(QString::number(waited.count()) + " ms to reconnect"));
        // The tries in between did not flicker the state.
        QCOMPARE(serverChanged.count(), changes + 1);
        QProcess *player = m_pulse.play("after the restart");
        QCOMPARE(listed(audio, player->processId()).name, "after the restart");

        audio.unwatch();
        m_pulse.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!audio.hasServer(), 20000);
        QCOMPARE(clock.pendingCount(), 0);

        QVERIFY(m_pulse.restart());
        m_server = SoundServerModule::open(Clock::system(), SoundServer::Mirror::streams);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->state() == SoundServer::State::ready, 20000);
    }

    // The server went away before App Volume's first look, after another connection of the
    // program met it: that is an outage, not a desktop without a server.
    void saysAnOutageWhenItsFirstLookMissesAServerMetBefore()
    {
        m_pulse.stop();
        QTRY_VERIFY_WITH_TIMEOUT(m_server->state() == SoundServer::State::failed, 20000);
        const std::shared_ptr<SoundServer> late
            = SoundServerModule::open(Clock::system(), SoundServer::Mirror::streams);
        ApplicationAudio audio(late, recoveryFile(), qint32(::getpid()));
        QTRY_VERIFY_WITH_TIMEOUT(!audio.hasServer(), 20000);
        QCOMPARE(audio.unavailableMessage(), ApplicationAudio::reconnectingMessage());

        QVERIFY(m_pulse.restart());
        m_server = SoundServerModule::open(Clock::system(), SoundServer::Mirror::streams);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->state() == SoundServer::State::ready, 20000);
    }
};

QTEST_GUILESS_MAIN(AppVolumePulseTest)
#include "AppVolumePulseTest.moc"
