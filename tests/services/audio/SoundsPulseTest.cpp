#include "model/audio/SoundPreset.h"
#include "model/common/DataPaths.h"
#include "platform/audio/SoundMedia.h"
#include "platform/audio/SoundServerModule.h"
#include "services/audio/ApplicationAudio.h"
#include "services/audio/BackgroundSounds.h"
#include "services/audio/MicrophoneAccess.h"
#include "services/audio/MicrophoneLevel.h"
#include "services/diagnostics/MainThreadMonitor.h"
#include "support/HeldOpens.h"
#include "support/PrivatePulseServer.h"
#include "support/ProcessSignal.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cmath>
#include <csignal>
#include <sched.h>
#include <thread>
#include <unistd.h>

// The input level and background sounds through the sound module on a PulseAudio server of the
// test's own: a sine source for the microphone, and the null sink's monitor to hear what plays.
// Every sound file is removed after the test that wrote it.
class SoundsPulseTest : public QObject
{
    Q_OBJECT

    PrivatePulseServer m_pulse;
    QTemporaryDir m_folder;
    MicrophoneAccess m_access;

    QString soundsFolder() const { return m_folder.filePath(u"Sounds"_qs); }

    // `frames` of a 440 Hz tone at `amplitude`, 16-bit mono samples at 44.1 kHz.
    static QByteArray tone(int frames, int amplitude)
    {
        QByteArray samples;
        QDataStream stream(&samples, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        for (int i = 0; i < frames; ++i) {
            stream << qint16(std::lround(amplitude * std::sin(2 * M_PI * 440 * i / 44100.0)));
        }
        return samples;
    }

    // The samples as a WAV file.
    static QByteArray wave(const QByteArray &samples)
    {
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

    // The speakers' monitor recorded from the start, as 16-bit mono at 44.1 kHz.
    class Recording
    {
    public:
        ~Recording()
        {
            m_record.kill();
            m_record.waitForFinished();
        }
        // True once the recorder delivers.
        bool start()
        {
            m_record.start(QStandardPaths::findExecutable(u"parec"_qs),
                           { u"-d"_qs, u"speakers.monitor"_qs, u"--raw"_qs, u"--format=s16le"_qs,
                             u"--channels=1"_qs, u"--rate=44100"_qs, u"--latency-msec=20"_qs });
            QDeadlineTimer deadline(20000);
            while (m_pending.isEmpty() && !deadline.hasExpired()) {
                QTest::qWait(20);
                m_pending += m_record.readAll();
            }
            m_pending.clear();
            return !deadline.hasExpired();
        }
        // `frames` samples from the first that is not silent (fewer when the time ran out). The
        // event loop runs meanwhile.
        QList<qint16> afterSound(qsizetype frames)
        {
            QList<qint16> heard;
            QDeadlineTimer deadline(30000);
            while (heard.size() < frames && !deadline.hasExpired()) {
                QTest::qWait(20);
                m_pending += m_record.readAll();
                const qsizetype whole = m_pending.size() / 2;
                for (qsizetype i = 0; i < whole && heard.size() < frames; ++i) {
                    const auto sample = qint16(quint16(quint8(m_pending[2 * i])) | quint16(quint8(m_pending[2 * i + 1])) << 8);
                    if (!heard.isEmpty() || std::abs(sample) >= 200) {
                        heard.append(sample);
                    }
                }
                m_pending.remove(0, whole * 2);
            }
            return heard;
        }

    private:
        QProcess m_record;
        QByteArray m_pending;
    };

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

    // The longest the server had queued of this program's streams, of `readings` readings a tenth
    // of a second apart, in microseconds.
    qint64 longestQueued(int readings) const
    {
        qint64 longest = 0;
        for (int i = 0; i < readings; ++i) {
            const QByteArray listing
                = m_pulse.pactlOutput({ u"list"_qs, u"sink-inputs"_qs }).value_or(QByteArray());
            qint64 queued = 0;
            for (const QByteArray &raw : listing.split('\n')) {
                const QByteArray line = raw.trimmed();
                if (line.startsWith("Buffer Latency: ")) {
                    queued = line.mid(16).split(' ').value(0).toLongLong();
                } else if (line == "application.process.id = \"" + QByteArray::number(::getpid()) + '"') {
                    longest = std::max(longest, queued);
                }
            }
            QTest::qWait(100);
        }
        return longest;
    }

    // The application properties of this program's streams of one kind ("sink-inputs",
    // "source-outputs"), one map a stream.
    QList<QMap<QByteArray, QByteArray>> ownStreams(const QString &kind) const
    {
        QList<QMap<QByteArray, QByteArray>> streams;
        const QByteArray listing = m_pulse.pactlOutput({ u"list"_qs, kind }).value_or(QByteArray());
        QMap<QByteArray, QByteArray> current;
        const auto close = [&] {
            if (current.value("application.process.id") == QByteArray::number(::getpid())) {
                streams.append(current);
            }
            current.clear();
        };
        for (const QByteArray &raw : listing.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith("Sink Input #") || line.startsWith("Source Output #")) {
                close();
            } else if (line.startsWith("application.") && line.contains(" = \"")) {
                const qsizetype equals = line.indexOf(" = \"");
                current.insert(line.left(equals), line.mid(equals + 4).chopped(1));
            }
        }
        close();
        return streams;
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

    void cleanup()
    {
        QDir sounds(soundsFolder());
        for (const QString &file : sounds.entryList(QDir::Files)) {
            QVERIFY(sounds.remove(file));
        }
        // A function that failed while the server was away left it away; the next ones need it.
        if (m_pulse.processId() == 0) {
            QVERIFY(m_pulse.start());
            QVERIFY(m_pulse.pactl({ u"load-module"_qs, u"module-sine-source"_qs, u"source_name=sine"_qs }));
            QVERIFY(m_pulse.pactl({ u"set-default-source"_qs, u"sine"_qs }));
        }
    }

    // First, before anything of this process has reached the sound server: a server that does not
    // answer (SIGSTOP) when the meter first starts holds up the meter alone. The main thread,
    // probed every 10 ms, answers as ever; once the server answers, the meter runs.
    void aHungServerAtTheFirstUseHoldsOnlyTheMeter()
    {
        const auto server = pid_t(m_pulse.processId());
        QVERIFY(signalProcess(server, SIGSTOP));
        auto resume = qScopeGuard([server] { signalProcess(server, SIGCONT); });
        MicrophoneLevel meter(m_access);
        MainThreadMonitor monitor(0.01);
        monitor.start();
        meter.start();
        QTest::qWait(1500);
        monitor.stop();
        const double stall = monitor.report().value(u"maxStallMs"_qs);
        // libpulse waits 30 s for a server that does not answer; a busy machine may hold the
        // thread a while for other reasons.
        QVERIFY2(stall < 5000, qPrintable(QString::number(stall)));
        QVERIFY(!meter.isActive());
        resume.dismiss();
        QVERIFY(signalProcess(server, SIGCONT));
        QTRY_VERIFY_WITH_TIMEOUT(meter.isActive(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(meter.level() > 0.1F, 20000);
        meter.stop();
    }

    // Other mixers show this program's sounds as Halvorn's, with its icon, and the server
    // remembers their level by its id from one run to the next (not by a name holding the
    // process id).
    void streamsCarryTheProgramsName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a background sound") << u"sink-inputs"_qs;
        QTest::newRow("the microphone level") << u"source-outputs"_qs;
    }

    void streamsCarryTheProgramsName()
    {
        QFETCH(QString, kind);
        BackgroundSounds sounds(soundsFolder());
        MicrophoneLevel meter(m_access);
        if (kind == u"sink-inputs"_qs) {
            sounds.setKind(u"brown"_qs);
            sounds.start();
        } else {
            meter.start();
        }
        QList<QMap<QByteArray, QByteArray>> streams;
        QTRY_VERIFY_WITH_TIMEOUT(!(streams = ownStreams(kind)).isEmpty(), 20000);
        for (const QMap<QByteArray, QByteArray> &stream : std::as_const(streams)) {
            QCOMPARE(stream.value("application.name"), QByteArray("Halvorn"));
            QCOMPARE(stream.value("application.icon_name"), QByteArray("halvorn"));
            QCOMPARE(stream.value("application.id"), QByteArray("com.brackenfold.Halvorn"));
        }
        sounds.stop();
        meter.stop();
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

    // The server restarts (as the desktop restarts it) while the level shows: the meter stays on,
    // silent, and says the level comes back; once the server runs again it does, by itself.
    void meterComesBackAfterTheServerRestarts()
    {
        MicrophoneLevel meter(m_access);
        meter.start();
        QTRY_VERIFY_WITH_TIMEOUT(meter.level() > 0.1F, 20000);
        m_pulse.stop();
        QTRY_COMPARE_WITH_TIMEOUT(meter.error(), SoundMedia::microphoneAwaySentence, 20000);
        QVERIFY(meter.isActive());
        QCOMPARE(meter.level(), 0.0F);
        QVERIFY(m_pulse.start());
        QVERIFY(m_pulse.pactl({ u"load-module"_qs, u"module-sine-source"_qs, u"source_name=sine"_qs }));
        QVERIFY(m_pulse.pactl({ u"set-default-source"_qs, u"sine"_qs }));
        QTRY_VERIFY_WITH_TIMEOUT(meter.level() > 0.1F, 30000);
        QCOMPARE(meter.error(), QString());
        QVERIFY(meter.isActive());
        meter.stop();
    }

    // A microphone that cannot start says why in words of its own, not a background sound's.
    void microphoneWithoutTheServerSaysWhy()
    {
        MicrophoneLevel meter(m_access);
        meter.start();
        QTRY_VERIFY_WITH_TIMEOUT(meter.isActive(), 20000);
        meter.stop();
        m_pulse.stop();
        meter.start();
        QTRY_COMPARE_WITH_TIMEOUT(meter.error(), SoundMedia::microphoneUnopenedSentence, 20000);
        QVERIFY(!meter.isActive());
        QVERIFY(m_pulse.start());
        QVERIFY(m_pulse.pactl({ u"load-module"_qs, u"module-sine-source"_qs, u"source_name=sine"_qs }));
        QVERIFY(m_pulse.pactl({ u"set-default-source"_qs, u"sine"_qs }));
    }

    // A meter stopped while libpulse's thread still makes its connection, reading its settings
    // from a disk that is slow to answer, stops at once: the main thread never waits for that
    // thread. The meter starts again afterwards.
    void meterStopsWhileItConnects()
    {
        HeldOpens settings(QFile::decodeName(qgetenv("PULSE_CLIENTCONFIG")), "threaded-ml");
        if (!settings.isReady()) {
            QSKIP("needs fanotify's permission events (CAP_SYS_ADMIN) to hold a reading of the settings");
        }
        MicrophoneLevel meter(m_access);
        meter.start();
        QTRY_VERIFY_WITH_TIMEOUT(settings.isHolding(), 20000);
        // Let go of after 10 s at the latest, so that a stop that waits fails rather than hangs.
        std::atomic<bool> stopped = false;
        std::thread watchdog([&] {
            for (int tenth = 0; tenth < 100 && !stopped; ++tenth) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            settings.release();
        });
        meter.stop();
        const bool heldThroughTheStop = settings.isHolding();
        stopped = true;
        watchdog.join();
        QVERIFY2(heldThroughTheStop, "The meter's stop waited for libpulse's thread.");
        meter.start();
        QTRY_VERIFY_WITH_TIMEOUT(meter.level() > 0.1F, 20000);
        meter.stop();
    }

    // A sound stopped while its thread still opens its file ends on that thread alone: the
    // connection to the server it makes next, and tears down as it ends, is never waited for on
    // the main thread, not even while libpulse's thread holds it, reading its cookie from a disk
    // that is slow to answer. Whether libpulse's thread reaches the cookie before the sound's
    // thread tears the connection down is a race, which it wins more often on one core: the
    // threads run on this one's, and the stop is tried again until it does.
    void aSoundStoppedAsItStartsHoldsNobody()
    {
        QFile rain(QDir(soundsFolder()).filePath(u"Rain.wav"_qs));
        QVERIFY(rain.open(QIODevice::WriteOnly));
        rain.write(wave(tone(22050, 12000)));
        rain.close();
        const QString cookie
            = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + u"/.config"_qs) + u"/pulse/cookie"_qs;
        if (!QFileInfo(cookie).isFile()) {
            QSKIP("needs the cookie the sound server wrote in the home");
        }
        // Threads inherit the core of the thread that starts them.
        cpu_set_t all;
        QVERIFY(::sched_getaffinity(0, sizeof all, &all) == 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        QVERIFY(::sched_setaffinity(0, sizeof one, &one) == 0);
        auto unpin = qScopeGuard([&all] { ::sched_setaffinity(0, sizeof all, &all); });
        for (int attempt = 0; attempt < 60; ++attempt) {
            // The sound's thread, as Qt names it, and libpulse's.
            HeldOpens opening(rain.fileName(), "QThread");
            HeldOpens reading(cookie, "threaded-ml");
            if (!opening.isReady() || !reading.isReady()) {
                QSKIP("needs fanotify's permission events (CAP_SYS_ADMIN) to hold a file's opening");
            }
            // Both let go of after 20 s at the latest, so that a main thread that waits fails the
            // test rather than hangs it.
            std::atomic<bool> done = false;
            std::thread watchdog([&] {
                for (int tenth = 0; tenth < 200 && !done; ++tenth) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                opening.release();
                reading.release();
            });
            auto endWatchdog = qScopeGuard([&] {
                done = true;
                watchdog.join();
            });
            BackgroundSounds sounds(soundsFolder());
            sounds.start();
            QTRY_VERIFY_WITH_TIMEOUT(opening.isHolding(), 10000);
            sounds.stop();
            QVERIFY(!sounds.isPlaying());
            opening.release();
            // The main thread's events wait meanwhile.
            const QDeadlineTimer reached(1000);
            while (!reading.isHolding() && !reached.hasExpired()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!reading.isHolding()) {
                continue;
            }
            QTest::qWait(1000);
            QVERIFY2(reading.isHolding(), "The main thread waited for a stopped sound's thread.");
            return;
        }
        QSKIP("libpulse's thread never reached its cookie before the stopped sound's thread ended");
    }

    void filePlaysUntilStopped()
    {
        QFile rain(QDir(soundsFolder()).filePath(u"Rain.wav"_qs));
        QVERIFY(rain.open(QIODevice::WriteOnly));
        rain.write(wave(tone(22050, 12000)));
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

    // A sound keeps enough queued on the server to ride out its thread being held up on a busy
    // machine: with the 15 ms queued before, the monitor heard drop-outs of 50 ms.
    void keepsSoundQueuedOnTheServer()
    {
        BackgroundSounds sounds(soundsFolder());
        sounds.setKind(u"brown"_qs);
        sounds.start();
        QVERIFY(monitorHears(true));
        const qint64 queued = longestQueued(20);
        sounds.stop();
        QVERIFY2(queued >= 50'000, qPrintable(u"%1 µs queued at most"_qs.arg(queued)));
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
        // The sentence stays until a sound starts; without a file of the user's, Fire is its own.
        sounds.setKind(u"fire"_qs);
        QCOMPARE(sounds.error(), SoundMedia::couldNotStartSentence);
        sounds.start();
        QVERIFY(sounds.isPlaying());
        QVERIFY(monitorHears(true));
        QCOMPARE(sounds.error(), QString());
        sounds.stop();
    }

    // A file loops without a gap: three passes of a one-second file recorded from the monitor
    // hold no silence of 50 ms, and each pass holds the whole file, its loud first half and its
    // quiet second half.
    void fileLoopsWithoutAGap()
    {
        QFile ocean(QDir(soundsFolder()).filePath(u"Ocean.wav"_qs));
        QVERIFY(ocean.open(QIODevice::WriteOnly));
        ocean.write(wave(tone(22050, 12000) + tone(22050, 4000)));
        ocean.close();
        BackgroundSounds sounds(soundsFolder());
        sounds.setKind(u"ocean"_qs);
        sounds.setVolume(1.0F);
        Recording monitor;
        QVERIFY(monitor.start());
        sounds.start();
        const QList<qint16> heard = monitor.afterSound(44100 * 7 / 2);
        sounds.stop();
        QVERIFY2(heard.size() == 44100 * 7 / 2, "the monitor did not hear the sound start");

        qsizetype longest = 0;
        qsizetype run = 0;
        for (const qint16 sample : heard) {
            run = std::abs(sample) < 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        QVERIFY2(longest < 44100 / 20, qPrintable(u"%1 ms of silence"_qs.arg(longest * 1000 / 44100)));

        // Blocks of 10 ms, loud or quiet; each whole run between two changes lasts half a second.
        QList<qsizetype> runs;
        bool loud = false;
        qsizetype length = 0;
        for (qsizetype block = 0; block + 441 <= heard.size(); block += 441) {
            double sum = 0;
            for (qsizetype i = block; i < block + 441; ++i) {
                sum += double(heard[i]) * double(heard[i]);
            }
            const bool blockLoud = std::sqrt(sum / 441) > 5000;
            if (block > 0 && blockLoud != loud) {
                runs.append(length);
                length = 0;
            }
            loud = blockLoud;
            ++length;
        }
        // The first run began before the recording did.
        runs.removeFirst();
        QVERIFY2(runs.size() >= 5, qPrintable(u"%1 changes between loud and quiet"_qs.arg(runs.size())));
        for (const qsizetype blocks : std::as_const(runs)) {
            QVERIFY2(std::abs(blocks - 50) <= 3, qPrintable(u"a run of %1 ms"_qs.arg(blocks * 10)));
        }
    }

    // A file longer than a minute loops whole: a 64-s file, quiet but for its last two seconds,
    // played to a sink that takes sound as fast as it is read (a pipe), is heard to its end and
    // from its start again, pass after pass.
    void aLongFileLoopsWhole()
    {
        constexpr int rate = 44100;
        constexpr int quietSeconds = 62;
        constexpr int loudSeconds = 2;
        QFile night(QDir(soundsFolder()).filePath(u"Night.wav"_qs));
        QVERIFY(night.open(QIODevice::WriteOnly));
        night.write(wave(tone(rate * quietSeconds, 1500) + tone(rate * loudSeconds, 12000)));
        night.close();
        const QString fifo = m_folder.filePath(u"pipe-sink"_qs);
        QVERIFY(m_pulse.pactl({ u"load-module"_qs, u"module-pipe-sink"_qs, u"sink_name=pipe"_qs, u"file="_qs + fifo,
                                u"format=s16le"_qs, u"rate=44100"_qs, u"channels=1"_qs }));
        auto unload = qScopeGuard([this] {
            m_pulse.pactl({ u"set-default-sink"_qs, u"speakers"_qs });
            m_pulse.pactl({ u"unload-module"_qs, u"module-pipe-sink"_qs });
        });
        QVERIFY(m_pulse.pactl({ u"set-default-sink"_qs, u"pipe"_qs }));
        QFile pipe(fifo);
        QVERIFY(pipe.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

        BackgroundSounds sounds(soundsFolder());
        sounds.setKind(u"night"_qs);
        sounds.setVolume(1.0F);
        sounds.start();
        // Blocks of 10 ms of the sound, loud or quiet, over a little more than two passes.
        constexpr qsizetype block = rate / 100;
        const qsizetype blocks = (quietSeconds + loudSeconds) * 100 * 2 + 300;
        QList<bool> loud;
        // The sink plays silence (samples of 0) where the sound is not there yet or came late:
        // only the sound's own samples count.
        QList<qint16> heard;
        QDeadlineTimer deadline(120000);
        while (loud.size() < blocks && !deadline.hasExpired()) {
            char buffer[65536];
            const qint64 read = pipe.read(buffer, sizeof buffer);
            QVERIFY(read > 0 && read % 2 == 0);
            for (qint64 i = 0; i < read; i += 2) {
                const auto sample = qint16(quint16(quint8(buffer[i])) | quint16(quint8(buffer[i + 1])) << 8);
                if (sample != 0) {
                    heard.append(sample);
                }
            }
            while (heard.size() >= block) {
                double sum = 0;
                for (qsizetype i = 0; i < block; ++i) {
                    sum += double(heard[i]) * double(heard[i]);
                }
                loud.append(std::sqrt(sum / double(block)) > 5000);
                heard.remove(0, block);
            }
            QCoreApplication::processEvents();
        }
        sounds.stop();
        QVERIFY2(sounds.error().isEmpty(), qPrintable(sounds.error()));
        QVERIFY2(loud.size() >= blocks, "the pipe ran dry");
        // Where each loud run starts, and how long it lasts.
        QList<qsizetype> starts;
        QList<qsizetype> lengths;
        for (qsizetype i = 0; i < loud.size(); ++i) {
            if (loud[i] && (i == 0 || !loud[i - 1])) {
                starts.append(i);
                lengths.append(0);
            }
            if (loud[i]) {
                ++lengths.last();
            }
        }
        QVERIFY2(starts.size() >= 2, qPrintable(u"%1 loud runs: the file's end was never heard twice"_qs.arg(starts.size())));
        for (qsizetype run = 0; run + 1 < starts.size(); ++run) {
            QVERIFY2(std::abs(lengths[run] - loudSeconds * 100) <= 20, qPrintable(u"a loud run of %1 ms"_qs.arg(lengths[run] * 10)));
            const qsizetype apart = starts[run + 1] - starts[run];
            QVERIFY2(std::abs(apart - (quietSeconds + loudSeconds) * 100) <= 50,
                     qPrintable(u"passes %1 ms apart"_qs.arg(apart * 10)));
        }
    }

    // A sound server that restarts (as the desktop restarts it) is reached again by the next
    // sound, whether a sound was playing when it went or none was.
    void soundsPlayAgainAfterTheServerRestarts_data()
    {
        QTest::addColumn<bool>("playingThrough");
        QTest::addColumn<int>("awayMs");
        QTest::newRow("nothing playing") << false << 0;
        QTest::newRow("a sound playing") << true << 0;
        QTest::newRow("away for seconds") << false << 5000;
    }
    void soundsPlayAgainAfterTheServerRestarts()
    {
        QFETCH(bool, playingThrough);
        QFETCH(int, awayMs);
        BackgroundSounds sounds(soundsFolder());
        sounds.setKind(u"brown"_qs);
        sounds.setVolume(1.0F);
        sounds.start();
        QVERIFY(monitorHears(true));
        if (!playingThrough) {
            sounds.stop();
        }
        m_pulse.stop();
        QTest::qWait(awayMs);
        QVERIFY(m_pulse.start());
        QVERIFY(m_pulse.pactl({ u"load-module"_qs, u"module-sine-source"_qs, u"source_name=sine"_qs }));
        QVERIFY(m_pulse.pactl({ u"set-default-source"_qs, u"sine"_qs }));
        // The program learns of the new server in its own time.
        QTest::qWait(4000);
        sounds.stop();
        sounds.start();
        QVERIFY(sounds.isPlaying());
        QVERIFY2(monitorHears(true), qPrintable(sounds.error()));
        QCOMPARE(sounds.error(), QString());
        sounds.stop();
    }

    // A sound server that goes away while a sound plays: the sound says it stopped because the
    // server went (it did start), and App Volume, first opened during the outage, knows the
    // server was there before. The sentence stays until a sound starts again.
    void outageWhileASoundPlays()
    {
        BackgroundSounds sounds(soundsFolder());
        sounds.setKind(u"brown"_qs);
        sounds.start();
        QVERIFY(monitorHears(true));
        QCOMPARE(sounds.error(), QString());

        m_pulse.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!sounds.isPlaying(), 20000);
        QCOMPARE(sounds.error(), SoundMedia::serverGoneSentence);

        QTemporaryDir folder;
        ApplicationAudio audio(SoundServerModule::shared(SoundServer::Mirror::streams),
                               folder.filePath(u"app-volume.json"_qs), qint32(::getpid()));
        audio.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!audio.hasServer(), 20000);
        QCOMPARE(audio.unavailableMessage(), ApplicationAudio::reconnectingMessage());

        // A start without the server fails, and says so.
        sounds.start();
        QTRY_VERIFY_WITH_TIMEOUT(!sounds.isPlaying(), 20000);
        QCOMPARE(sounds.error(), SoundMedia::couldNotStartSentence);

        QVERIFY(m_pulse.start());
        QVERIFY(m_pulse.pactl({ u"load-module"_qs, u"module-sine-source"_qs, u"source_name=sine"_qs }));
        QVERIFY(m_pulse.pactl({ u"set-default-source"_qs, u"sine"_qs }));
        sounds.start();
        QVERIFY(monitorHears(true));
        QCOMPARE(sounds.error(), QString());
        sounds.stop();
    }

    // Without any file of the user's, under a fresh home, every preset is heard.
    void everyPresetPlaysInAFreshHome_data()
    {
        QTest::addColumn<QString>("kind");
        for (const SoundPreset &preset : SoundPreset::all()) {
            QTest::newRow(qPrintable(preset.id)) << preset.id;
        }
    }
    void everyPresetPlaysInAFreshHome()
    {
        QFETCH(QString, kind);
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_DATA_HOME");
        const QString folder = QDir(DataPaths::standard().dataFolder).filePath(u"Sounds"_qs);
        QVERIFY(folder.startsWith(home.path()));
        BackgroundSounds sounds(folder);
        sounds.setKind(kind);
        sounds.start();
        QVERIFY(sounds.isPlaying());
        QVERIFY2(monitorHears(true), qPrintable(kind + u" was not heard"_qs));
        QVERIFY(sounds.isPlaying());
        QCOMPARE(sounds.error(), QString());
        sounds.stop();
        QVERIFY(monitorHears(false));
    }
};

QTEST_MAIN(SoundsPulseTest)
#include "SoundsPulseTest.moc"
