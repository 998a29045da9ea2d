#include "platform/media/VoicePlayback.h"

#include "support/Files.h"

#include <QDataStream>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <sys/prctl.h>

namespace {

// A mono 16-bit WAV file of a sine tone.
QByteArray wave(double seconds)
{
    constexpr int rate = 44'100;
    const int samples = int(seconds * rate);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i) {
        out << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    }
    return data;
}

} // namespace

// Plays on a PulseAudio server of the test's own with one null sink, so the streams can be
// counted and nothing is heard.
class VoicePlaybackTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pulseFolder;
    QTemporaryDir m_memos;
    QProcess m_pulse;
    QString m_pactl;

    // The playback streams the server holds now.
    int streams()
    {
        QProcess control;
        control.start(m_pactl, { "list", "short", "sink-inputs" });
        if (!control.waitForFinished()) {
            return -1;
        }
        return int(control.readAllStandardOutput().count('\n'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString pulseaudio = QStandardPaths::findExecutable("pulseaudio");
        m_pactl = QStandardPaths::findExecutable("pactl");
        if (pulseaudio.isEmpty() || m_pactl.isEmpty()) {
            QSKIP("needs pulseaudio and pactl");
        }
        const QString socket = m_pulseFolder.filePath("native");
        const QString clientConfig = m_pulseFolder.filePath("client.conf");
        QVERIFY(writeFile(clientConfig, "autospawn = no\n"));
        qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
        qputenv("PULSE_CLIENTCONFIG", clientConfig.toLocal8Bit());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_RUNTIME_PATH", m_pulseFolder.filePath("runtime"));
        environment.insert("PULSE_STATE_PATH", m_pulseFolder.filePath("state"));
        m_pulse.setProcessEnvironment(environment);
        m_pulse.setStandardOutputFile(QProcess::nullDevice());
        m_pulse.setStandardErrorFile(QProcess::nullDevice());
        m_pulse.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_pulse.start(pulseaudio,
                      { "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--disable-shm=yes", "-L",
                        "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                        "module-null-sink sink_name=speakers" });
        QVERIFY(m_pulse.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 15000);

        QVERIFY(writeFile(m_memos.filePath("A.wav"), wave(4)));
        QVERIFY(writeFile(m_memos.filePath("B.wav"), wave(4)));
        QVERIFY(writeFile(m_memos.filePath("short.wav"), wave(0.3)));
        QByteArray noise(20'000, '\0');
        for (qsizetype i = 0; i < noise.size(); ++i) {
            noise[i] = char((i * 7919) % 251);
        }
        QVERIFY(writeFile(m_memos.filePath("corrupt.m4a"), noise));
    }

    void cleanupTestCase()
    {
        if (m_pulse.state() != QProcess::NotRunning) {
            m_pulse.terminate();
            m_pulse.waitForFinished();
        }
    }

    void playsOneMemoAtATime()
    {
        VoicePlayback playback;
        playback.toggle(m_memos.filePath("A.wav"));
        QCOMPARE(playback.playing(), m_memos.filePath("A.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 1, 10000);

        playback.toggle(m_memos.filePath("B.wav"));
        QCOMPARE(playback.playing(), m_memos.filePath("B.wav"));
        QTest::qWait(500);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 1, 10000);
        QCOMPARE(playback.error(), QString());

        // The playing memo's button stops it.
        playback.toggle(m_memos.filePath("B.wav"));
        QCOMPARE(playback.playing(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 10000);
    }

    void returnsToIdleAtTheEnd()
    {
        VoicePlayback playback;
        QSignalSpy changed(&playback, &VoicePlayback::changed);
        playback.toggle(m_memos.filePath("short.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(playback.playing(), std::nullopt, 10000);
        QCOMPARE(playback.error(), QString());
    }

    void reportsUndecodableMemo()
    {
        VoicePlayback playback;
        playback.toggle(m_memos.filePath("corrupt.m4a"));
        QTRY_COMPARE_WITH_TIMEOUT(playback.error(), "The recording could not be decoded.", 10000);
        QCOMPARE(playback.playing(), std::nullopt);

        // A later successful start clears the message.
        playback.toggle(m_memos.filePath("A.wav"));
        QCOMPARE(playback.error(), QString());
        playback.stop();
    }

    void reportsMissingFile()
    {
        VoicePlayback playback;
        playback.toggle(m_memos.filePath("gone.m4a"));
        QCOMPARE(playback.playing(), std::nullopt);
        QCOMPARE(playback.error(), "No such file or directory");
    }
};

QTEST_MAIN(VoicePlaybackTest)
#include "VoicePlaybackTest.moc"
