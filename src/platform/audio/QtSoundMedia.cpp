#include "platform/audio/QtSoundMedia.h"

#include "model/audio/AmbientGenerator.h"
#include "model/audio/InputLevel.h"
#include "platform/audio/NoiseSource.h"
#include "platform/audio/PulseInput.h"
#include "platform/audio/PulseOutput.h"
#include "platform/audio/SoundFiles.h"
#include "platform/audio/SoundServerModule.h"
#include "platform/audio/StereoSource.h"
#include "platform/audio/native/GainRenderer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSounds)

namespace {

constexpr qsizetype tapFrames = 4096;
constexpr int soundRate = 44100;

// Waits for the audio threads told to end, and deletes each once it has, on a thread of its own:
// the main thread never waits for one, not even for the teardown that Qt's thread still runs
// after its finished() (deleting what lived on it, a connection to the sound server among them).
// At quit it waits a bounded time for those still running, so that a back end that hangs cannot
// hold the program up for long. It is never destroyed, as it may be left waiting at exit.
class ThreadReaper
{
public:
    static ThreadReaper &instance()
    {
        static auto *reaper = new ThreadReaper;
        return *reaper;
    }

    // Takes a thread that was told to end (or that ends by itself). Main thread only.
    void take(QThread *thread)
    {
        const std::lock_guard lock(m_lock);
        if (!m_reaping.joinable()) {
            m_reaping = std::thread([this] { reap(); });
        }
        m_ending.push_back(thread);
        m_changed.notify_all();
    }

    // Waits for the threads taken, at most `bound`, and lets the reaper end. At quit only.
    void close(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(m_lock);
        if (!m_reaping.joinable()) {
            return;
        }
        m_closing = true;
        m_changed.notify_all();
        const bool ended = m_changed.wait_for(lock, bound, [this] { return m_ending.empty(); });
        lock.unlock();
        if (ended) {
            m_reaping.join();
        } else {
            qCWarning(lcSounds) << "An audio thread did not end in time";
            m_reaping.detach();
        }
    }

private:
    void reap()
    {
        std::unique_lock lock(m_lock);
        while (true) {
            m_changed.wait(lock, [this] { return !m_ending.empty() || m_closing; });
            if (m_ending.empty()) {
                return;
            }
            QThread *thread = m_ending.front();
            lock.unlock();
            thread->wait();
            delete thread;
            lock.lock();
            // Only now, so that an empty list means every thread taken has gone.
            m_ending.pop_front();
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<QThread *> m_ending;
    bool m_closing = false;
    std::thread m_reaping;
};

constexpr std::chrono::milliseconds quitBound { 3000 };

// Lets a thread that was told to end (or that ends by itself) finish on its own. Main thread only.
void letEnd(QThread *thread)
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        // At quit, waited for here, a bounded time.
        if (thread->wait(QDeadlineTimer(quitBound.count()))) {
            delete thread;
        } else {
            qCWarning(lcSounds) << "An audio thread did not end in time";
        }
        return;
    }
    static const bool registered = [] {
        qAddPostRoutine([] { ThreadReaper::instance().close(quitBound); });
        return true;
    }();
    Q_UNUSED(registered)
    ThreadReaper::instance().take(thread);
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
        m_worker->deleteLater();
        m_thread->quit();
        letEnd(m_thread);
    }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

private:
    QThread *m_thread;
    QObject *m_worker;
};

} // namespace

namespace {

// What libpulse's thread of a level tap works with. It outlives the tap: the input it feeds ends
// on a thread of its own, after the tap has gone.
struct TapRelay
{
    // Set before the input starts, and read on the tap's thread only.
    QPointer<InputLevelTap> tap;
    // Read and written on libpulse's thread only.
    int channels = 1;
    std::vector<float> block;

    // Runs `deliver` on the main thread, on the tap if it is still there. Any thread.
    template<typename Deliver>
    void post(Deliver deliver) const
    {
        if (QCoreApplication *application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application, [tap = tap, deliver] {
                    if (tap) {
                        deliver(*tap);
                    }
                },
                Qt::QueuedConnection);
        }
    }
};

// Measures the default input every 4096 frames of its first channel, on a connection of its own
// that comes back by itself when the sound server does.
class PulseLevelTap : public InputLevelTap
{
public:
    PulseLevelTap()
        : m_relay(std::make_shared<TapRelay>())
    {
        m_relay->tap = this;
        // Each handler runs on libpulse's thread and hands on to the main thread.
        PulseInput::Handlers handlers;
        handlers.started = [relay = m_relay](int channels, int) {
            relay->channels = channels;
            relay->block.clear();
            relay->post([](InputLevelTap &tap) { Q_EMIT tap.started(); });
        };
        handlers.frames = [relay = m_relay](const float *frames, qsizetype count) { measure(*relay, frames, count); };
        handlers.away = [relay = m_relay] {
            relay->post([](InputLevelTap &tap) { Q_EMIT tap.interrupted(SoundMedia::microphoneAwaySentence); });
        };
        handlers.noInput = [relay = m_relay] { relay->post([](InputLevelTap &tap) { Q_EMIT tap.noInput(); }); };
        handlers.unreachable = [relay = m_relay] {
            relay->post([](InputLevelTap &tap) { Q_EMIT tap.failed(SoundMedia::microphoneUnopenedSentence); });
        };
        m_input = std::make_shared<PulseInput>(std::move(handlers), std::nullopt, tapFrames);
        if (!m_input->start()) {
            m_relay->post([](InputLevelTap &tap) { Q_EMIT tap.failed(SoundMedia::microphoneUnopenedSentence); });
        }
    }
    // Ending the input waits for libpulse's thread, which holds it while it connects (reading
    // its settings from the disk) and while it hands on frames: that wait is a thread's of its
    // own, never the caller's.
    ~PulseLevelTap() override
    {
        QThread *ending = QThread::create([input = std::move(m_input)]() mutable { input.reset(); });
        ending->start();
        letEnd(ending);
    }

private:
    static void measure(TapRelay &relay, const float *frames, qsizetype count)
    {
        const qsizetype channels = std::max(relay.channels, 1);
        const qsizetype blockSamples = tapFrames * channels;
        qsizetype at = 0;
        while (at < count) {
            const qsizetype taken = std::min(count - at, (blockSamples - qsizetype(relay.block.size())) / channels);
            relay.block.insert(relay.block.end(), frames + at * channels, frames + (at + taken) * channels);
            at += taken;
            if (qsizetype(relay.block.size()) == blockSamples) {
                const float value = inputLevel(relay.block.data(), tapFrames, int(channels));
                relay.block.clear();
                relay.post([value](InputLevelTap &tap) { Q_EMIT tap.level(value); });
            }
        }
    }

    std::shared_ptr<TapRelay> m_relay;
    std::shared_ptr<PulseInput> m_input;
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
        // The decoder's libraries are mapped here, on this sound's thread, the first time.
        SoundFiles *files = SoundFiles::load();
        std::shared_ptr<SoundFile> file = files ? files->open(m_path) : nullptr;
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
    return std::make_unique<PulseLevelTap>();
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
