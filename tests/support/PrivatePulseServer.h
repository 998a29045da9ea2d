// A PulseAudio server of the test's own, with one null sink "speakers", so streams can be
// counted and nothing is heard.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>
#include <sys/prctl.h>

class PrivatePulseServer
{
public:
    PrivatePulseServer() = default;
    ~PrivatePulseServer()
    {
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
                         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=speakers") });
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

private:
    QTemporaryDir m_folder;
    QProcess m_server;
};
