#include "platform/media/VoicePlayback.h"

#include "support/Files.h"
#include "support/PrivatePulseServer.h"
#include "support/ProcessSignal.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <sys/stat.h>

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

    PrivatePulseServer m_pulse;
    QTemporaryDir m_memos;

    // The playback streams the server holds now.
    int streams()
    {
        const std::optional<QByteArray> inputs = m_pulse.pactlOutput({ "list", "short", "sink-inputs" });
        return inputs ? int(inputs->count('\n')) : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_pulse.available()) {
            QSKIP("needs pulseaudio and pactl");
        }
        QVERIFY(m_pulse.start());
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

    // The sound server stopped (SIGSTOP): starting and stopping a memo return at once, as only
    // libpulse's own thread waits for the server; once it answers, memos play.
    void aHungSoundServerNeverHoldsTheCaller()
    {
        const auto server = pid_t(m_pulse.processId());
        QVERIFY(signalProcess(server, SIGSTOP));
        auto resume = qScopeGuard([server] { signalProcess(server, SIGCONT); });
        {
            VoicePlayback playback;
            QElapsedTimer calls;
            calls.start();
            playback.toggle(m_memos.filePath("A.wav"));
            QCOMPARE(playback.playing(), m_memos.filePath("A.wav"));
            const qint64 starting = calls.restart();
            QTest::qWait(1500);
            calls.restart();
            playback.toggle(m_memos.filePath("A.wav"));
            const qint64 stopping = calls.elapsed();
            // Far below the server's hang, which has no end, and above what the first start's
            // loading of the voice module takes on a busy machine.
            QVERIFY2(starting < 5000 && stopping < 5000,
                     qPrintable(QString("%1 and %2 ms").arg(starting).arg(stopping)));
            QVERIFY(!playback.playing());
        }
        resume.dismiss();
        QVERIFY(signalProcess(server, SIGCONT));
        VoicePlayback playback;
        playback.toggle(m_memos.filePath("B.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 1, 150000);
        playback.stop();
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 30000);
    }

    // The sound server restarts (as the desktop restarts it) while a memo plays, away for a few
    // seconds: the memo says it ended early, and the memos play on the new server.
    void playsAgainAfterTheServerRestarts()
    {
        VoicePlayback playback;
        playback.toggle(m_memos.filePath("A.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 1, 30000);
        m_pulse.stop();
        QTRY_COMPARE_WITH_TIMEOUT(playback.error(), "Playback ended unexpectedly.", 20000);
        QCOMPARE(playback.playing(), std::nullopt);
        QTest::qWait(4000);
        QVERIFY(m_pulse.restart());
        QCOMPARE(streams(), 0);
        playback.toggle(m_memos.filePath("B.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 1, 30000);
        QCOMPARE(playback.error(), QString());
        playback.stop();
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 30000);
    }

    // A pipe where a memo was is refused without waiting for a writer.
    void aPipeIsNoRecording()
    {
        const QString pipe = m_memos.filePath("pipe.m4a");
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        VoicePlayback playback;
        playback.toggle(pipe);
        QVERIFY(!playback.playing());
        QCOMPARE(playback.error(), "This recording is not a file.");
    }

    void playsOneMemoAtATime()
    {
        VoicePlayback playback;
        playback.toggle(m_memos.filePath("A.wav"));
        QCOMPARE(playback.playing(), m_memos.filePath("A.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 1, 30000);

        playback.toggle(m_memos.filePath("B.wav"));
        QCOMPARE(playback.playing(), m_memos.filePath("B.wav"));
        QTest::qWait(500);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 1, 30000);
        QCOMPARE(playback.error(), QString());

        // The playing memo's button stops it.
        playback.toggle(m_memos.filePath("B.wav"));
        QCOMPARE(playback.playing(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 30000);
    }

    void returnsToIdleAtTheEnd()
    {
        VoicePlayback playback;
        QSignalSpy changed(&playback, &VoicePlayback::changed);
        playback.toggle(m_memos.filePath("short.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(playback.playing(), std::nullopt, 30000);
        QCOMPARE(playback.error(), QString());
    }

    void reportsUndecodableMemo()
    {
        VoicePlayback playback;
        playback.toggle(m_memos.filePath("corrupt.m4a"));
        QTRY_COMPARE_WITH_TIMEOUT(playback.error(), "The recording could not be decoded.", 30000);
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
        // Said in words, not in the system's error text.
        QCOMPARE(playback.error(), "This recording is not there any more.");
    }
};

QTEST_MAIN(VoicePlaybackTest)
#include "VoicePlaybackTest.moc"
