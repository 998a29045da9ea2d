#include "platform/media/QtVoicePlayer.h"

#include "model/common/BlockingPool.h"
#include "model/common/BoundedFile.h"
#include "platform/PlatformLog.h"
#include "platform/media/MediaThread.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <atomic>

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

// Plays on the voice media thread, where the media framework may wait for the sound server
// without holding anything else up, and tells the player what it reports.
class QtVoicePlayer::Worker : public QObject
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
        m_output = new QAudioOutput(this);
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(m_output);
        // Making them may have waited for the sound server, and the play been stopped meanwhile:
        // it then makes no sound at all.
        if (play != wanted) {
            end();
            return;
        }
        QMediaPlayer *player = m_player;
        connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, play, player] {
            Q_EMIT reported(play, player->mediaStatus(),
                            player->playbackState() == QMediaPlayer::PlayingState, QMediaPlayer::NoError);
        });
        connect(player, &QMediaPlayer::errorOccurred, this, [this, play, player] {
            qCInfo(lcPlatform) << "A voice memo stopped with a player error:" << player->error()
                               << player->errorString();
            Q_EMIT reported(play, player->mediaStatus(), false, player->error());
        });
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
    }

    // Stops whatever plays.
    Q_INVOKABLE void end()
    {
        const BlockingPool::Worker waiting;
        if (m_player) {
            m_player->disconnect(this);
            m_player->stop();
            // Gone after the current event: it may be the one whose signal is being delivered.
            m_player->deleteLater();
            m_output->deleteLater();
            m_player = nullptr;
            m_output = nullptr;
        }
    }

    // The number of the play wanted now, set by the player on its own thread: a play that is
    // no longer wanted when its turn comes, or once its player is made, is not started.
    std::atomic<quint64> wanted = 0;

Q_SIGNALS:
    // What play number `play` reports: its media's status, whether it is playing, and its error.
    void reported(quint64 play, QMediaPlayer::MediaStatus status, bool playing, QMediaPlayer::Error error);

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};

QtVoicePlayer::QtVoicePlayer()
    : m_worker(new Worker)
{
    m_worker->moveToThread(MediaThread::context()->thread());
    connect(m_worker, &Worker::reported, this, &QtVoicePlayer::report);
}

QtVoicePlayer::~QtVoicePlayer()
{
    m_worker->disconnect(this);
    m_worker->wanted = ++m_play;
    QMetaObject::invokeMethod(m_worker, "end", Qt::QueuedConnection);
    m_worker->deleteLater();
}

void QtVoicePlayer::toggle(const QString &path)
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
    m_loaded = false;
    m_started = false;
    m_playing = path;
    m_error.clear();
    m_worker->wanted = ++m_play;
    QMetaObject::invokeMethod(m_worker, "play", Qt::QueuedConnection, Q_ARG(quint64, m_play),
                              Q_ARG(QString, path));
    Q_EMIT changed();
}

void QtVoicePlayer::stop()
{
    if (m_playing) {
        // Reports of the play being stopped are dropped from now on.
        m_worker->wanted = ++m_play;
        QMetaObject::invokeMethod(m_worker, "end", Qt::QueuedConnection);
    }
    m_loaded = false;
    m_started = false;
    if (m_playing) {
        m_playing.reset();
        Q_EMIT changed();
    }
}

void QtVoicePlayer::report(quint64 play, QMediaPlayer::MediaStatus status, bool playing,
                           QMediaPlayer::Error error)
{
    if (play != m_play || !m_playing) {
        return;
    }
    if (error != QMediaPlayer::NoError) {
        const bool loaded = m_loaded;
        const bool started = m_started;
        stop();
        // The file was readable when it started, so media that never loaded is media that could
        // not be decoded.
        if (error == QMediaPlayer::FormatError || !loaded) {
            setError(decodeFailure);
        } else {
            setError(started ? endFailure : startFailure);
        }
        return;
    }
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        m_loaded = true;
        m_started = m_started || playing;
        break;
    case QMediaPlayer::EndOfMedia:
        stop();
        break;
    case QMediaPlayer::InvalidMedia:
        stop();
        setError(decodeFailure);
        break;
    default:
        break;
    }
}

void QtVoicePlayer::setError(const QString &message)
{
    if (m_error == message) {
        return;
    }
    m_error = message;
    Q_EMIT changed();
}

#include "QtVoicePlayer.moc"
