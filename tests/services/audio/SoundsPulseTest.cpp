#include "platform/audio/SoundMedia.h"
#include "services/audio/BackgroundSounds.h"
#include "services/audio/MicrophoneAccess.h"
#include "services/audio/MicrophoneLevel.h"

#include "support/PrivatePulseServer.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

// The input level and background sounds through the sound module on a PulseAudio server of the
// test's own: a sine source for the microphone, and the null sink's monitor to hear what plays.
class SoundsPulseTest : public QObject
{
    Q_OBJECT

    PrivatePulseServer m_pulse;
    QTemporaryDir m_folder;
    MicrophoneAccess m_access;

    QString soundsFolder() const { return m_folder.filePath(u"Sounds"_qs); }

    // Half a second of a 440 Hz tone, 16-bit mono at 44.1 kHz.
    static QByteArray tone()
    {
        QByteArray samples;
        QDataStream stream(&samples, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        for (int i = 0; i < 22050; ++i) {
            stream << qint16(std::lround(12000 * std::sin(2 * M_PI * 440 * i / 44100.0)));
        }
        QByteArray wave;
        QDataStream header(&wave, QIODevice::WriteOnly);
        header.setByteOrder(QDataStream::LittleEndian);
        header.writeRawData("RIFF", 4);
        header << quint32(36 + samples.size());
        header.writeRawData("WAVEfmt ", 8);
        header << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2)
               << quint16(16);
        header.writeRawData("data", 4);
        header << quint32(samples.size());
        return wave + samples;
    }

    // Whether a tenth of a second of the speakers' monitor, read within the time, is (not) silent.
    static bool monitorHears(bool sound)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QProcess record;
            record.start(QStandardPaths::findExecutable(u"parec"_qs),
                         { u"-d"_qs, u"speakers.monitor"_qs, u"--raw"_qs, u"--format=s16le"_qs, u"--channels=1"_qs,
                           u"--rate=44100"_qs, u"--latency-msec=20"_qs });
            QByteArray heard;
            // The event loop runs meanwhile: the file player lives on it.
            QDeadlineTimer reading(5000);
            while (heard.size() < 8820 && !reading.hasExpired()) {
                QTest::qWait(50);
                heard += record.readAll();
            }
            record.kill();
            record.waitForFinished();
            // The first reads may hold what the monitor buffered before.
            heard = heard.right(4410);
            const bool silent = heard.count('\0') == heard.size();
            if (heard.size() == 4410 && silent != sound) {
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_pulse.available() || QStandardPaths::findExecutable(u"parec"_qs).isEmpty()) {
            QSKIP("needs pulseaudio, pactl and parec");
        }
        QVERIFY(m_pulse.start());
        QVERIFY(m_pulse.pactl({ u"load-module"_qs, u"module-sine-source"_qs, u"source_name=sine"_qs }));
        QVERIFY(m_pulse.pactl({ u"set-default-source"_qs, u"sine"_qs }));
        QVERIFY(QDir().mkpath(soundsFolder()));
        if (!SoundMedia::load()) {
            QSKIP("the sound module is not built");
        }
    }

    void sineSourceGivesALevel()
    {
        MicrophoneLevel meter(m_access);
        meter.start();
        QTRY_VERIFY_WITH_TIMEOUT(meter.isActive(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(meter.level() > 0.1F, 20000);
        meter.stop();
        QCOMPARE(meter.level(), 0.0F);
        QTest::qWait(300);
        QCOMPARE(meter.level(), 0.0F);
    }

    void filePlaysUntilStopped()
    {
        QFile rain(QDir(soundsFolder()).filePath(u"Rain.wav"_qs));
        QVERIFY(rain.open(QIODevice::WriteOnly));
        rain.write(tone());
        rain.close();
        BackgroundSounds sounds(soundsFolder());
        sounds.setVolume(1.0F);
        sounds.start();
        QVERIFY(sounds.isPlaying());
        // Longer than the file: it loops.
        QVERIFY(monitorHears(true));
        QTest::qWait(1000);
        QVERIFY(monitorHears(true));
        QVERIFY(sounds.isPlaying());
        sounds.stop();
        QVERIFY(monitorHears(false));
    }

    void noisePlaysUntilStopped()
    {
        BackgroundSounds sounds(soundsFolder());
        sounds.setKind(u"brown"_qs);
        sounds.setVolume(1.0F);
        sounds.start();
        QVERIFY(sounds.isPlaying());
        // Longer than the file: it loops.
        QVERIFY(monitorHears(true));
        QTest::qWait(1000);
        QVERIFY(monitorHears(true));
        QVERIFY(sounds.isPlaying());
        sounds.stop();
        QVERIFY(monitorHears(false));
    }

    void fileThatIsNoSoundCannotStart()
    {
        QFile stream(QDir(soundsFolder()).filePath(u"Stream.wav"_qs));
        QVERIFY(stream.open(QIODevice::WriteOnly));
        stream.write("This is a note, not a sound.\n");
        stream.close();
        BackgroundSounds sounds(soundsFolder());
        sounds.setKind(u"stream"_qs);
        sounds.start();
        QTRY_COMPARE_WITH_TIMEOUT(sounds.error(), SoundMedia::couldNotStartSentence, 20000);
        QVERIFY(!sounds.isPlaying());
        sounds.setKind(u"fire"_qs);
        sounds.start();
        QCOMPARE(sounds.error(), BackgroundSounds::notInstalledSentence);
    }
};

QTEST_MAIN(SoundsPulseTest)
#include "SoundsPulseTest.moc"
