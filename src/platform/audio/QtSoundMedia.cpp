#include "platform/audio/QtSoundMedia.h"

#include "model/audio/InputLevel.h"
#include "platform/audio/NoiseSource.h"
#include "platform/audio/native/GainRenderer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QAudioSource>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcSounds, "halvorn.sounds")

namespace {

constexpr qsizetype tapFrames = 4096;
constexpr int noiseRate = 44100;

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
    ~WorkerThread() { stop(); }
    // Deletes the worker and ends the thread; false when the thread did not end in time.
    bool stop()
    {
        if (!m_thread) {
            return true;
        }
        m_worker->deleteLater();
        m_thread->quit();
        // An audio back end that hangs must not hold up the dock: the thread is then left to
        // end by itself.
        const bool ended = m_thread->wait(QDeadlineTimer(3000));
        if (ended) {
            delete m_thread;
        } else {
            qCWarning(lcSounds) << "An audio thread did not end in time";
            QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        }
        m_thread = nullptr;
        return ended;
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
    NoiseWorker(NoiseKind kind, hv_gain_state *gain)
        : m_kind(kind)
        , m_gain(gain)
    {
    }
    // The sink goes before the source it pulls from.
    ~NoiseWorker() override
    {
        if (m_sink) {
            m_sink->stop();
            delete m_sink;
        }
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
    ~NoisePlayback() override
    {
        // A thread left running may still render with the gain.
        if (m_thread->stop()) {
            hv_gain_destroy(m_gain);
        }
    }
    void setVolume(float volume) override { hv_gain_set(m_gain, volume); }

private:
    hv_gain_state *m_gain;
    std::unique_ptr<WorkerThread> m_thread;
};

// A file looping through the media player.
class LoopPlayback : public SoundPlayback
{
public:
    LoopPlayback(const QString &path, float volume)
    {
        m_player.setAudioOutput(&m_output);
        m_output.setVolume(volume);
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this] { Q_EMIT failed(SoundMedia::couldNotStartSentence); });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) {
                Q_EMIT failed(SoundMedia::couldNotStartSentence);
            } else if (status == QMediaPlayer::EndOfMedia) {
                // The media back end does not loop a file reliably, nor play it again after its
                // end: once the player has settled there, it starts over from a fresh source.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        const QUrl source = m_player.source();
                        m_player.setSource(QUrl());
                        m_player.setSource(source);
                        m_player.play();
                    },
                    Qt::QueuedConnection);
            }
        });
        m_player.setSource(QUrl::fromLocalFile(path));
        m_player.play();
    }
    ~LoopPlayback() override { m_player.stop(); }
    void setVolume(float volume) override { m_output.setVolume(volume); }

private:
    QAudioOutput m_output;
    QMediaPlayer m_player;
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
