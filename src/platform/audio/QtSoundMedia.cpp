#include "platform/audio/QtSoundMedia.h"

#include "model/audio/AmbientGenerator.h"
#include "model/audio/InputLevel.h"
#include "model/common/BlockingPool.h"
#include "platform/audio/NoiseSource.h"
#include "platform/audio/PulseOutput.h"
#include "platform/audio/SoundFileDecoder.h"
#include "platform/audio/SoundServerModule.h"
#include "platform/audio/StereoSource.h"
#include "platform/audio/native/GainRenderer.h"
#include "platform/media/MediaThread.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <algorithm>
#include <functional>
#include <vector>

Q_LOGGING_CATEGORY(lcSounds, "halvorn.sounds")

namespace {

constexpr qsizetype tapFrames = 4096;
constexpr int soundRate = 44100;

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
    void started();
    void level(float value);
    void failed(const QString &message);

public:
    void start()
    {
        const BlockingPool::Worker waiting;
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
            Q_EMIT failed(m_source->error() == QAudio::OpenError || !m_io ? SoundMedia::microphoneUnopenedSentence
                                                                         : SoundMedia::microphoneUnreadSentence);
            return;
        }
        // The input runs on the sound server.
        SoundServerModule::noteReached();
        connect(m_io, &QIODevice::readyRead, this, [this] { read(); });
        connect(m_source, &QAudioSource::stateChanged, this, [this] {
            if (m_source->error() != QAudio::NoError && m_source->error() != QAudio::UnderrunError) {
                Q_EMIT failed(QStringLiteral("The microphone stopped. Check Sound Settings."));
                m_source->stop();
            }
        });
        Q_EMIT started();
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
    QtInputLevelTap()
    {
        // Looked up on the media thread: the first look reaches the sound server, and one that
        // hangs holds that thread, not the main one. Dropped once the tap is gone.
        auto promise = std::make_shared<QPromise<QAudioDevice>>();
        promise->start();
        promise->future().then(this, [this](const QAudioDevice &device) { begin(device); });
        QMetaObject::invokeMethod(
            MediaThread::context(),
            [promise] {
                const BlockingPool::Worker waiting;
                promise->addResult(QMediaDevices::defaultAudioInput());
                promise->finish();
            },
            Qt::QueuedConnection);
    }

private:
    void begin(const QAudioDevice &device)
    {
        if (device.isNull()) {
            Q_EMIT noInput();
            return;
        }
        auto *worker = new InputWorker(device);
        // Queued to the main thread, and dropped once the tap is gone.
        connect(worker, &InputWorker::started, this, &InputLevelTap::started);
        connect(worker, &InputWorker::level, this, &InputLevelTap::level);
        connect(worker, &InputWorker::failed, this, &InputLevelTap::failed);
        m_thread = std::make_unique<WorkerThread>(worker);
        QMetaObject::invokeMethod(worker, [worker] { worker->start(); }, Qt::QueuedConnection);
    }

    std::unique_ptr<WorkerThread> m_thread;
};

} // namespace

// Plays what a source makes through the default output, the source made on the sound's own
// thread and read on the output's, so the main thread is not woken while it plays. Takes the
// gain, which it destroys once nothing renders with it.
class SoundWorker : public QObject
{
    Q_OBJECT

public:
    explicit SoundWorker(hv_gain_state *gain)
        : m_gain(gain)
    {
    }
    // The output goes before the source it pulls from, and the source before its gain.
    ~SoundWorker() override
    {
        m_output.reset();
        delete m_source;
        hv_gain_destroy(m_gain);
    }

    virtual void start() = 0;

Q_SIGNALS:
    void started();
    void failed(const QString &message);

protected:
    hv_gain_state *gain() const { return m_gain; }

    // Plays `source` (which it takes) as stereo 32-bit float at `rate`.
    void play(QIODevice *source, int rate)
    {
        m_source = source;
        m_source->setParent(this);
        // Called on the output's thread or on this one; the signals reach the playback queued.
        m_output = std::make_unique<PulseOutput>(
            m_source, rate, [this] { Q_EMIT started(); },
            [this](const QString &sentence) { Q_EMIT failed(sentence); });
        m_output->start();
    }

private:
    hv_gain_state *m_gain;
    QIODevice *m_source = nullptr;
    std::unique_ptr<PulseOutput> m_output;
};

namespace {

class NoiseWorker : public SoundWorker
{
public:
    NoiseWorker(NoiseKind kind, hv_gain_state *gain)
        : SoundWorker(gain)
        , m_kind(kind)
    {
    }
    void start() override { play(new NoiseSource(m_kind, gain()), soundRate); }

private:
    NoiseKind m_kind;
};

class AmbientWorker : public SoundWorker
{
public:
    AmbientWorker(AmbientKind kind, hv_gain_state *gain)
        : SoundWorker(gain)
        , m_kind(kind)
    {
    }
    void start() override
    {
        play(new StereoSource([generator = AmbientGenerator(m_kind)](float *stereo,
                                                                     qsizetype frames) mutable {
                 generator.render(stereo, frames);
             },
                              gain()),
             AmbientGenerator::rate);
    }

private:
    AmbientKind m_kind;
};

// Plays a file round and round, decoded as the output reads it: the loop runs on from the file's
// last frame to its first, with no gap and nothing of the file lost, and only a little of it is
// ever in memory however long it is.
class LoopWorker : public SoundWorker
{
public:
    LoopWorker(const QString &path, hv_gain_state *gain)
        : SoundWorker(gain)
        , m_path(path)
    {
    }
    void start() override
    {
        std::shared_ptr<SoundFileDecoder> file = SoundFileDecoder::open(m_path);
        if (!file) {
            Q_EMIT failed(SoundMedia::couldNotStartSentence);
            return;
        }
        const int rate = file->rate();
        play(new StereoSource([file](float *stereo, qsizetype frames) { file->loop(stereo, frames); }, gain()), rate);
    }

private:
    QString m_path;
};

// A sound on its worker's thread, at a volume set from the main thread through the gain.
class WorkerPlayback : public SoundPlayback
{
public:
    // `make` builds the worker over the gain, which the worker then owns.
    WorkerPlayback(float volume, const std::function<SoundWorker *(hv_gain_state *)> &make)
        : m_gain(hv_gain_create())
    {
        hv_gain_prepare(m_gain, volume, soundRate);
        SoundWorker *worker = make(m_gain);
        connect(worker, &SoundWorker::started, this, &SoundPlayback::started);
        connect(worker, &SoundWorker::failed, this, &SoundPlayback::failed);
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

std::unique_ptr<InputLevelTap> QtSoundMedia::inputLevel()
{
    return std::make_unique<QtInputLevelTap>();
}

std::unique_ptr<SoundPlayback> QtSoundMedia::loop(const QString &path, float volume)
{
    return std::make_unique<WorkerPlayback>(volume,
                                            [&path](hv_gain_state *gain) { return new LoopWorker(path, gain); });
}

std::unique_ptr<SoundPlayback> QtSoundMedia::noise(NoiseKind kind, float volume)
{
    return std::make_unique<WorkerPlayback>(volume, [kind](hv_gain_state *gain) { return new NoiseWorker(kind, gain); });
}

std::unique_ptr<SoundPlayback> QtSoundMedia::ambient(AmbientKind kind, float volume)
{
    return std::make_unique<WorkerPlayback>(volume,
                                            [kind](hv_gain_state *gain) { return new AmbientWorker(kind, gain); });
}

#include "QtSoundMedia.moc"
