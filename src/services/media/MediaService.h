#pragma once

#include "services/media/BrowserVideoPreview.h"
#include "services/media/MediaSource.h"
#include "services/media/PlaybackSnapshot.h"

#include <QObject>
#include <QString>
#include <optional>

// The one observable object behind every now-playing widget: follows one source at a time and
// keeps its latest reading. Main thread only.
class MediaService : public QObject
{
    Q_OBJECT

public:
    // Disconnected, following the system source, nothing playing; starts nothing.
    explicit MediaService(QObject *parent = nullptr);

    const PlaybackSnapshot &snapshot() const { return m_snapshot; }

    // The source followed, or last followed.
    MediaSource source() const { return m_source; }
    void setSource(MediaSource source);
    // Whether the service follows `source`.
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);
    // A reading or a command is in flight.
    bool isLoading() const { return m_loading; }
    // The message to show; empty when there is none.
    const QString &error() const { return m_error; }

    BrowserVideoPreview &video() { return m_video; }

    // Follows `source` from now on and announces it as the one to remember.
    void connectTo(MediaSource source);
    // Stops following the source: not connected, not loading, nothing playing, no error, the
    // video preview cleared and switched off. `source` is kept. With `remember` true the
    // remembered source is forgotten (rememberedSourceChanged with none).
    void disconnectSource(bool remember);

    // Returns at once. Sources are not read yet, so no reading is published.
    void refresh();

Q_SIGNALS:
    void changed();
    // The source to remember for the next start changed: the chosen one, or none.
    void rememberedSourceChanged(std::optional<MediaSource> source);

private:
    PlaybackSnapshot m_snapshot;
    MediaSource m_source = MediaSource::system;
    bool m_connected = false;
    bool m_loading = false;
    QString m_error;
    BrowserVideoPreview m_video;
};
