/*
 * Holds the media source, connection flag and playback snapshot, and emits changed on every set,
 * even to an equal value. disconnect resets its own state and emits before it clears the video;
 * the connection callback comes last.
 */
#include "media/MediaService.h"

MediaService::MediaService(QObject *parent)
    : QObject(parent)
    , m_snapshot(PlaybackSnapshot::idle(QDateTime::currentDateTimeUtc()))
{
}

void MediaService::setSource(MediaSource source)
{
    m_source = source;
    Q_EMIT changed();
}

void MediaService::setConnected(bool connected)
{
    m_connected = connected;
    Q_EMIT changed();
}

void MediaService::disconnect(bool remember)
{
    m_connected = false;
    m_loading = false;
    m_snapshot = PlaybackSnapshot::idle(QDateTime::currentDateTimeUtc());
    m_error.clear();
    Q_EMIT changed();

    m_video.clear();
    m_video.setEnabled(false);
    m_video.setError(QString());

    // An empty optional reports that no connection is left; without `remember` the callback is not
    // told.
    if (remember && m_onConnectionChange) {
        m_onConnectionChange(std::nullopt);
    }
}

void MediaService::refresh() { }
