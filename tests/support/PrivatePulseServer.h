// A PulseAudio server of the test's own, with one null sink "speakers", so streams can be
// counted and nothing is heard, and the stream memory desktops load (module-stream-restore),
// which gives an app's new stream the level its last one was set to.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <optional>
#include <vector>
#include <sys/prctl.h>

class PrivatePulseServer
{
public:
    PrivatePulseServer() = default;
    ~PrivatePulseServer()
    {
        endPlayers();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished();
        }
    }
    PrivatePulseServer(const PrivatePulseServer &) = delete;
    PrivatePulseServer &operator=(const PrivatePulseServer &) = delete;

    // Whether pulseaudio and pactl are installed.
    bool available() const
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
    }

    // Starts the server and points this process (and the pactl it runs) at it; true once it
    // answers, within 15 seconds.
    bool start()
    {
        const QString socket = m_folder.filePath(QStringLiteral("native"));
        const QString clientConfig = m_folder.filePath(QStringLiteral("client.conf"));
        QFile config(clientConfig);
        if (!config.open(QIODevice::WriteOnly) || config.write("autospawn = no\n") < 0) {
            return false;
        }
        config.close();
        qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
        qputenv("PULSE_CLIENTCONFIG", clientConfig.toLocal8Bit());
        return run();
    }

    // Ends the server, as a restart by the desktop does: every client loses its connection.
    // Players end with it.
    void stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished();
        }
        endPlayers();
    }
    // The server's process, to stop it answering (SIGSTOP) for a while.
    qint64 processId() const { return m_server.processId(); }
    // Starts the server again on the same socket, with the same stream memory; true once it
    // answers.
    bool restart()
    {
        stop();
        return run();
    }

private:
    bool run()
    {
        const QString socket = m_folder.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"),
                           m_folder.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("PULSE_STATE_PATH"), m_folder.filePath(QStringLiteral("state")));
        m_server.setProcessEnvironment(environment);
        // Its complaints about running as root are of no interest, and it must not outlive a
        // test that crashes.
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("pulseaudio")),
                       { QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=speakers"),
                         QStringLiteral("-L"), QStringLiteral("module-stream-restore") });
        if (!m_server.waitForStarted()) {
            return false;
        }
        QDeadlineTimer deadline(15000);
        while (!pactl({ QStringLiteral("info") })) {
            if (deadline.hasExpired()) {
                return false;
            }
            QTest::qWait(100);
        }
        return true;
    }

public:
    // Runs pactl with the arguments; its output, or nothing when it failed.
    std::optional<QByteArray> pactlOutput(const QStringList &arguments) const
    {
        QProcess control;
        control.start(QStandardPaths::findExecutable(QStringLiteral("pactl")), arguments);
        if (!control.waitForFinished() || control.exitStatus() != QProcess::NormalExit
            || control.exitCode() != 0) {
            return std::nullopt;
        }
        return control.readAllStandardOutput();
    }
    bool pactl(const QStringList &arguments) const { return pactlOutput(arguments).has_value(); }

    // A player: pacat playing silence under the client name, at `volume` (65536 is as recorded).
    // Ends with the server, or when the test kills it.
    QProcess *play(const QString &clientName, quint32 volume = 65536)
    {
        return spawn(QStandardPaths::findExecutable(QStringLiteral("pacat")),
                     { QStringLiteral("--client-name=") + clientName, QStringLiteral("--raw"),
                       QStringLiteral("--volume=") + QString::number(volume), QStringLiteral("/dev/zero") });
    }
    // Ends every player.
    void endPlayers()
    {
        for (const auto &player : m_players) {
            player->kill();
            player->waitForFinished();
        }
        m_players.clear();
    }
    // Starts `program` with `arguments` beside the server, ended with it.
    QProcess *spawn(const QString &program, const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        process->waitForStarted();
        m_players.push_back(std::move(process));
        return m_players.back().get();
    }

    // One playback stream as pactl lists it.
    struct Input
    {
        quint32 index = 0;
        qint64 pid = 0;
        QList<quint32> volume;
        bool muted = false;
    };
    // The playback streams, in the server's order.
    QList<Input> inputs() const
    {
        QList<Input> inputs;
        const std::optional<QByteArray> listing = pactlOutput({ QStringLiteral("list"), QStringLiteral("sink-inputs") });
        if (!listing) {
            return inputs;
        }
        static const QRegularExpression level(QStringLiteral("(\\d+) /"));
        for (const QByteArray &raw : listing->split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QStringLiteral("Sink Input #"))) {
                inputs.append({ line.mid(12).toUInt(), 0, {}, false });
            } else if (!inputs.isEmpty() && line.startsWith(QStringLiteral("Volume:"))) {
                for (const QRegularExpressionMatch &match : level.globalMatch(line)) {
                    inputs.last().volume.append(match.captured(1).toUInt());
                }
            } else if (!inputs.isEmpty() && line.startsWith(QStringLiteral("Mute:"))) {
                inputs.last().muted = line.endsWith(QStringLiteral("yes"));
            } else if (!inputs.isEmpty() && line.startsWith(QStringLiteral("application.process.id = "))) {
                inputs.last().pid = line.section(QLatin1Char('"'), 1, 1).toLongLong();
            }
        }
        return inputs;
    }
    // The levels of the streams of process `pid`, in the server's order.
    QList<QList<quint32>> volumesOf(qint64 pid) const
    {
        QList<QList<quint32>> volumes;
        for (const Input &input : inputs()) {
            if (input.pid == pid) {
                volumes.append(input.volume);
            }
        }
        return volumes;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_players;
    QTemporaryDir m_folder;
    QProcess m_server;
};
