#include "services/media/MediaService.h"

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

void MediaService::connectTo(MediaSource source)
{
    m_source = source;
    m_connected = true;
    Q_EMIT changed();
    Q_EMIT rememberedSourceChanged(source);
}

void MediaService::disconnectSource(bool remember)
{
    m_connected = false;
    m_loading = false;
    m_snapshot = PlaybackSnapshot::idle(QDateTime::currentDateTimeUtc());
    m_error.clear();
    Q_EMIT changed();

    m_video.clear();
    m_video.setEnabled(false);
    m_video.setError(QString());

    if (remember) {
        Q_EMIT rememberedSourceChanged(std::nullopt);
    }
}

void MediaService::refresh() { }
