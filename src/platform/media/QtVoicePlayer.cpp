#include "platform/media/QtVoicePlayer.h"

#include "platform/PlatformLog.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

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

// Gone after the current event: a player may be the one whose signal is being delivered.
template<typename T>
void dispose(std::unique_ptr<T> &object)
{
    if (object) {
        object->disconnect();
        object.release()->deleteLater();
    }
}

} // namespace

QtVoicePlayer::QtVoicePlayer() = default;

QtVoicePlayer::~QtVoicePlayer()
{
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
    }
}

void QtVoicePlayer::toggle(const QString &path)
{
    if (m_playing == path) {
        stop();
        return;
    }
    stop();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(openFailure(path));
        return;
    }
    file.close();

    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    QMediaPlayer *player = m_player.get();
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player] { statusChanged(player); });
    connect(player, &QMediaPlayer::errorOccurred, this, [this, player] { failed(player); });
    m_loaded = false;
    m_started = false;
    m_playing = path;
    m_error.clear();
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
    Q_EMIT changed();
}

void QtVoicePlayer::stop()
{
    if (m_player) {
        m_player->stop();
    }
    dispose(m_player);
    dispose(m_output);
    m_loaded = false;
    m_started = false;
    if (m_playing) {
        m_playing.reset();
        Q_EMIT changed();
    }
}

void QtVoicePlayer::statusChanged(QMediaPlayer *player)
{
    if (player != m_player.get()) {
        return;
    }
    switch (player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        m_loaded = true;
        m_started = m_started || player->playbackState() == QMediaPlayer::PlayingState;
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

void QtVoicePlayer::failed(QMediaPlayer *player)
{
    if (player != m_player.get()) {
        return;
    }
    const QMediaPlayer::Error error = player->error();
    qCInfo(lcPlatform) << "A voice memo stopped with a player error:" << error << player->errorString();
    const bool loaded = m_loaded;
    const bool started = m_started;
    stop();
    // The file was readable when it started, so media that never loaded is media that could not
    // be decoded.
    if (error == QMediaPlayer::FormatError || !loaded) {
        setError(decodeFailure);
    } else {
        setError(started ? endFailure : startFailure);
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
