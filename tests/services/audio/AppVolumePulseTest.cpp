#include "platform/Clock.h"
#include "platform/audio/SoundServerModule.h"
#include "services/audio/AppVolumeRecovery.h"
#include "services/audio/ApplicationAudio.h"

#include "support/ManualClock.h"
#include "support/PrivatePulseServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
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

    void givesLevelsBackAfterACrash()
    {
        QProcess *player = streams("Survivor", { "play 40000" });
        QVERIFY(player);
        const qint64 pid = player->processId();
        const QString file = recoveryFile();
        QProcess *holder = m_pulse.spawn(HALVORN_APP_VOLUME_HOLDER, { file, QString::number(pid), "0.3" });
        QVERIFY(waitForLine(*holder, "held"));
        QCOMPARE(m_pulse.volumesOf(pid), Levels { both(12000) });
        holder->kill();
        QVERIFY(holder->waitForFinished());
        QCOMPARE(m_pulse.volumesOf(pid), Levels { both(12000) });
        QCOMPARE(AppVolumeRecovery::read(file).apps.size(), 1);

        ApplicationAudio next(m_server, file, qint32(::getpid()));
        QTRY_COMPARE_WITH_TIMEOUT(m_pulse.volumesOf(pid), Levels { both(40000) }, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file) && AppVolumeRecovery::read(file).valid
                                     && AppVolumeRecovery::read(file).apps.isEmpty(),
                                 20000);
    }
};

QTEST_GUILESS_MAIN(AppVolumePulseTest)
#include "AppVolumePulseTest.moc"
