#include "platform/audio/QtSoundMedia.h"

#include "model/audio/InputLevel.h"
#include "platform/audio/NoiseSource.h"
#include "platform/audio/native/GainRenderer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcSounds, "halvorn.sounds")

namespace {

constexpr qsizetype tapFrames = 4096;
constexpr int noiseRate = 44100;

// Audio threads told to end. Each ends by itself and is deleted once it has, so that closing a
// sound never waits on the main thread; at quit the program waits a bounded time for those still
// running, so that a back end that hangs cannot hold it up for long. Main thread only.
QList<QPointer<QThread>> &endingThreads()
{
    static QList<QPointer<QThread>> threads;
    return threads;
}

void waitForEndingThreads()
{
    const QDeadlineTimer deadline(3000);
    for (const QPointer<QThread> &thread : std::as_const(endingThreads())) {
        if (!thread) {
            continue;
        }
        if (thread->wait(deadline)) {
            delete thread.data();
        } else {
            qCWarning(lcSounds) << "An audio thread did not end in time";
        }
    }
    endingThreads().clear();
}

// Runs one worker on a thread of its own: it is moved there at once and deleted there.
class WorkerThread
{
public:
    explicit WorkerThread(QObject *worker)
        : m_thread(new QThread)
        , m_worker(worker)
    {
        m_worker->moveToThread(m_thread);
        m_thread->start();
    }
    // Deletes the worker on its thread and lets the thread end.
    ~WorkerThread()
    {
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_worker->deleteLater();
        m_thread->quit();
        if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
            endingThreads().append(m_thread);
            waitForEndingThreads();
            return;
        }
        static const bool registered = [] {
            qAddPostRoutine(waitForEndingThreads);
            return true;
        }();
        Q_UNUSED(registered)
        endingThreads().removeIf([](const QPointer<QThread> &thread) { return thread.isNull(); });
        endingThreads().append(m_thread);
    }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

private:
    QThread *m_thread;
    QObject *m_worker;
};

} // namespace

// Reads the input in its thread and measures every 4096 frames of its first channel.
class InputWorker : public QObject
{
    Q_OBJECT

public:
    explicit InputWorker(const QAudioDevice &device)
        : m_device(device)
    {
    }
    ~InputWorker() override
    {
        if (m_source) {
            m_source->stop();
        }
    }

Q_SIGNALS:
    void level(float value);
    void failed(const QString &message);

public:
    void start()
    {
        QAudioFormat format = m_device.preferredFormat();
        QAudioFormat floats = format;
        floats.setSampleFormat(QAudioFormat::Float);
        if (m_device.isFormatSupported(floats)) {
            format = floats;
        }
        m_format = format;
        m_source = new QAudioSource(m_device, format, this);
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError) {
            Q_EMIT failed(SoundMedia::couldNotStartSentence);
            return;
        }
        connect(m_io, &QIODevice::readyRead, this, [this] { read(); });
        connect(m_source, &QAudioSource::stateChanged, this, [this] {
            if (m_source->error() != QAudio::NoError && m_source->error() != QAudio::UnderrunError) {
                Q_EMIT failed(QStringLiteral("The microphone stopped. Check Sound Settings."));
                m_source->stop();
            }
        });
    }

private:
    void read()
    {
        m_pending.append(m_io->readAll());
        const int frameBytes = m_format.bytesPerFrame();
        if (frameBytes <= 0) {
            return;
        }
        const qsizetype blockBytes = tapFrames * frameBytes;
        qsizetype offset = 0;
        while (m_pending.size() - offset >= blockBytes) {
            const char *frames = m_pending.constData() + offset;
            for (qsizetype frame = 0; frame < tapFrames; ++frame) {
                m_first[size_t(frame)] = m_format.normalizedSampleValue(frames + frame * frameBytes);
            }
            Q_EMIT level(inputLevel(m_first.data(), tapFrames, 1));
            offset += blockBytes;
        }
        m_pending.remove(0, offset);
    }

    QAudioDevice m_device;
    QAudioFormat m_format;
    QAudioSource *m_source = nullptr;
    QIODevice *m_io = nullptr;
    QByteArray m_pending;
    std::vector<float> m_first = std::vector<float>(tapFrames);
};

namespace {

class QtInputLevelTap : public InputLevelTap
{
public:
    explicit QtInputLevelTap(const QAudioDevice &device)
    {
        auto *worker = new InputWorker(device);
        // Queued to the main thread, and dropped once the tap is gone.
        connect(worker, &InputWorker::level, this, &InputLevelTap::level);
        connect(worker, &InputWorker::failed, this, &InputLevelTap::failed);
        m_thread = std::make_unique<WorkerThread>(worker);
        QMetaObject::invokeMethod(worker, [worker] { worker->start(); }, Qt::QueuedConnection);
    }

private:
    std::unique_ptr<WorkerThread> m_thread;
};

} // namespace

class NoiseWorker : public QObject
{
    Q_OBJECT

public:
    // Takes the gain, which it destroys once nothing renders with it.
    NoiseWorker(NoiseKind kind, hv_gain_state *gain)
        : m_kind(kind)
        , m_gain(gain)
    {
    }
    // The sink goes before the source it pulls from, and the source before its gain.
    ~NoiseWorker() override
    {
        if (m_sink) {
            m_sink->stop();
            delete m_sink;
        }
        delete m_source;
        hv_gain_destroy(m_gain);
    }

Q_SIGNALS:
    void failed(const QString &message);

public:
    void start()
    {
        QAudioFormat format;
        format.setSampleRate(noiseRate);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Float);
        m_source = new NoiseSource(m_kind, m_gain, this);
        m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
        m_sink->start(m_source);
        if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
            Q_EMIT failed(SoundMedia::couldNotStartSentence);
        }
        connect(m_sink, &QAudioSink::stateChanged, this, [this] {
            if (m_sink->error() == QAudio::OpenError || m_sink->error() == QAudio::IOError
                || m_sink->error() == QAudio::FatalError) {
                Q_EMIT failed(SoundMedia::couldNotStartSentence);
                m_sink->stop();
            }
        });
    }

private:
    NoiseKind m_kind;
    hv_gain_state *m_gain;
    NoiseSource *m_source = nullptr;
    QAudioSink *m_sink = nullptr;
};

namespace {

class NoisePlayback : public SoundPlayback
{
public:
    NoisePlayback(NoiseKind kind, float volume)
        : m_gain(hv_gain_create())
    {
        hv_gain_prepare(m_gain, volume, noiseRate);
        auto *worker = new NoiseWorker(kind, m_gain);
        connect(worker, &NoiseWorker::failed, this, &SoundPlayback::failed);
        m_thread = std::make_unique<WorkerThread>(worker);
        QMetaObject::invokeMethod(worker, [worker] { worker->start(); }, Qt::QueuedConnection);
    }
    // The worker, and so the gain, outlive this playback.
    void setVolume(float volume) override { hv_gain_set(m_gain, volume); }

private:
    hv_gain_state *m_gain;
    std::unique_ptr<WorkerThread> m_thread;
};

} // namespace

// Plays a file in a loop through the media player, on the sound's own thread: the player's
// position updates and messages then never wake the dock's main thread.
class LoopWorker : public QObject
{
    Q_OBJECT

public:
    LoopWorker(const QString &path, float volume)
        : m_path(path)
        , m_volume(volume)
    {
    }
    ~LoopWorker() override
    {
        if (m_player) {
            m_player->stop();
        }
    }

Q_SIGNALS:
    void failed(const QString &message);

public:
    void start()
    {
        m_output = new QAudioOutput(this);
        m_output->setVolume(m_volume);
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this] { Q_EMIT failed(SoundMedia::couldNotStartSentence); });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) {
                Q_EMIT failed(SoundMedia::couldNotStartSentence);
            } else if (status == QMediaPlayer::EndOfMedia) {
                // The media back end does not loop a file reliably, nor play it again after its
                // end: once the player has settled there, it starts over from a fresh source.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        const QUrl source = m_player->source();
                        m_player->setSource(QUrl());
                        m_player->setSource(source);
                        m_player->play();
                    },
                    Qt::QueuedConnection);
            }
        });
        m_player->setSource(QUrl::fromLocalFile(m_path));
        m_player->play();
    }
    void setVolume(float volume)
    {
        m_volume = volume;
        if (m_output) {
            m_output->setVolume(volume);
        }
    }

private:
    QString m_path;
    float m_volume;
    QAudioOutput *m_output = nullptr;
    QMediaPlayer *m_player = nullptr;
};

namespace {

class LoopPlayback : public SoundPlayback
{
public:
    LoopPlayback(const QString &path, float volume)
        : m_worker(new LoopWorker(path, volume))
    {
        connect(m_worker, &LoopWorker::failed, this, &SoundPlayback::failed);
        m_thread = std::make_unique<WorkerThread>(m_worker);
        QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->start(); }, Qt::QueuedConnection);
    }
    void setVolume(float volume) override
    {
        QMetaObject::invokeMethod(m_worker, [worker = m_worker, volume] { worker->setVolume(volume); },
                                  Qt::QueuedConnection);
    }

private:
    LoopWorker *m_worker;
    std::unique_ptr<WorkerThread> m_thread;
};

} // namespace

std::unique_ptr<InputLevelTap> QtSoundMedia::inputLevel()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        return nullptr;
    }
    return std::make_unique<QtInputLevelTap>(device);
}

std::unique_ptr<SoundPlayback> QtSoundMedia::loop(const QString &path, float volume)
{
    return std::make_unique<LoopPlayback>(path, volume);
}

std::unique_ptr<SoundPlayback> QtSoundMedia::noise(NoiseKind kind, float volume)
{
    return std::make_unique<NoisePlayback>(kind, volume);
}

#include "QtSoundMedia.moc"
