#include "platform/media/PulseVoicePlayer.h"

#include "model/common/BlockingPool.h"
#include "model/common/BoundedFile.h"
#include "platform/audio/PulseOutput.h"
#include "platform/audio/SoundFileDecoder.h"
#include "platform/media/MediaThread.h"

#include <QFileInfo>
#include <QIODevice>
#include <atomic>
#include <memory>

namespace {

const QString decodeFailure = QStringLiteral("The recording could not be decoded.");
const QString startFailure = QStringLiteral("This recording could not be played.");
const QString endFailure = QStringLiteral("Playback ended unexpectedly.");

// Why a memo's file cannot be opened, in words rather than the system's error text.
QString openFailure(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        return QStringLiteral("This recording is not there any more.");
    }
    if (!file.isFile()) {
        return QStringLiteral("This recording is not a file.");
    }
    if (!file.isReadable()) {
        return QStringLiteral("You do not have permission to open this recording.");
    }
    return QStringLiteral("This recording could not be opened.");
}

// Whether the memo opens as a regular file: the safe reader opens it without waiting, so that
// a pipe put in its place cannot hold the caller, and reads none of it (a file with anything in
// it is only "too large" for that).
bool opens(const QString &path)
{
    const BoundedFile::Result probe = BoundedFile::read(path, 0);
    return probe || probe.refusal == BoundedFile::Refusal::tooLarge;
}

} // namespace

namespace {

// A memo's sound as its output reads it: stereo 32-bit float, and -1 once it is all read.
class MemoSource : public QIODevice
{
public:
    explicit MemoSource(std::unique_ptr<SoundFileDecoder> file)
        : m_file(std::move(file))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        constexpr qint64 frameBytes = 2 * qint64(sizeof(float));
        const qint64 frames = maxSize / frameBytes;
        if (frames <= 0) {
            return 0;
        }
        const qsizetype read = m_file->read(reinterpret_cast<float *>(data), frames);
        return read > 0 ? read * frameBytes : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<SoundFileDecoder> m_file;
};

} // namespace

// Opens memos on the voice media thread and plays them through an output of their own, and
// tells the player what happens to each.
class PulseVoicePlayer::Worker : public QObject
{
    Q_OBJECT

public:
    // Plays the memo at `path` as play number `play`, after stopping the one before.
    Q_INVOKABLE void play(quint64 play, const QString &path)
    {
        const BlockingPool::Worker waiting;
        end();
        if (play != wanted) {
            return;
        }
        std::unique_ptr<SoundFileDecoder> file = SoundFileDecoder::open(path);
        if (!file) {
            Q_EMIT reported(play, Event::undecodable);
            return;
        }
        const int rate = file->rate();
        m_source = std::make_unique<MemoSource>(std::move(file));
        // Called on libpulse's thread; the reports reach the player queued.
        auto started = std::make_shared<std::atomic<bool>>(false);
        m_output = std::make_unique<PulseOutput>(
            m_source.get(), rate,
            [this, play, started] {
                *started = true;
                Q_EMIT reported(play, Event::started);
            },
            [this, play, started](const QString &) {
                Q_EMIT reported(play, *started ? Event::endedEarly : Event::unplayable);
            },
            [this, play] { Q_EMIT reported(play, Event::ended); });
        m_output->start();
    }

    // Stops whatever plays.
    Q_INVOKABLE void end()
    {
        // The output goes before the source it reads.
        m_output.reset();
        m_source.reset();
    }

    // The number of the play wanted now, set by the player on its own thread: a play that is
    // no longer wanted when its turn comes is not started.
    std::atomic<quint64> wanted = 0;

Q_SIGNALS:
    void reported(quint64 play, PulseVoicePlayer::Event event);

private:
    std::unique_ptr<MemoSource> m_source;
    std::unique_ptr<PulseOutput> m_output;
};

PulseVoicePlayer::PulseVoicePlayer()
    : m_worker(new Worker)
{
    m_worker->moveToThread(MediaThread::context()->thread());
    connect(m_worker, &Worker::reported, this, &PulseVoicePlayer::report);
}

PulseVoicePlayer::~PulseVoicePlayer()
{
    m_worker->disconnect(this);
    m_worker->wanted = ++m_play;
    QMetaObject::invokeMethod(m_worker, "end", Qt::QueuedConnection);
    m_worker->deleteLater();
}

void PulseVoicePlayer::toggle(const QString &path)
{
    if (m_playing == path) {
        stop();
        return;
    }
    stop();
    if (!opens(path)) {
        setError(openFailure(path));
        return;
    }
    m_playing = path;
    m_error.clear();
    m_worker->wanted = ++m_play;
    QMetaObject::invokeMethod(m_worker, "play", Qt::QueuedConnection, Q_ARG(quint64, m_play),
                              Q_ARG(QString, path));
    Q_EMIT changed();
}

void PulseVoicePlayer::stop()
{
    if (m_playing) {
        // Reports of the play being stopped are dropped from now on.
        m_worker->wanted = ++m_play;
        QMetaObject::invokeMethod(m_worker, "end", Qt::QueuedConnection);
        m_playing.reset();
        Q_EMIT changed();
    }
}

void PulseVoicePlayer::report(quint64 play, Event event)
{
    if (play != m_play || !m_playing) {
        return;
    }
    switch (event) {
    case Event::started:
        break;
    case Event::ended:
        stop();
        break;
    case Event::undecodable:
        stop();
        setError(decodeFailure);
        break;
    case Event::unplayable:
        stop();
        setError(startFailure);
        break;
    case Event::endedEarly:
        stop();
        setError(endFailure);
        break;
    }
}

void PulseVoicePlayer::setError(const QString &message)
{
    if (m_error == message) {
        return;
    }
    m_error = message;
    Q_EMIT changed();
}

#include "PulseVoicePlayer.moc"
