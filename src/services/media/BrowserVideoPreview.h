#pragma once

#include "services/media/MediaSource.h"
#include "services/media/PlaybackSnapshot.h"
#include "services/media/VideoViewport.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

class Clock;
class ScheduledWork;
class VideoCaptureOutput;
class VideoViewportSearch;
class WindowCapture;
struct CapturedWindow;
struct VideoCapturePlan;

// A live picture of the video playing in a browser tab, fed by the media service's readings:
// it captures the one browser window that shows the reading's video and publishes the video's
// part of each picture. A reading equal to the one captured only extends a 3 s lease; one that
// differs (another title, the page scrolled, the window moved or resized) starts the capture
// afresh; without a reading for 3 s the capture stops and says so. Pictures are read only
// while a view shows the preview. Main thread only.
//
// Where the video sits comes from the reading's viewport when the browser reports one. Browsers
// read through the desktop's media controls report none: then a window full screen is all
// video, and in any other window the video is looked for in the window's picture (see
// VideoViewportFinder) and followed when it moves.
class BrowserVideoPreview : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds lease { 3 };

    // Captures nothing until the user switches it on. Without a window capture (a test-mode
    // store) nothing can be captured.
    explicit BrowserVideoPreview(Clock &clock, WindowCapture *capture = nullptr, QObject *parent = nullptr);
    ~BrowserVideoPreview() override;

    // The user has the preview switched on.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Status or failure text shown with the preview; empty when there is none.
    const QString &error() const { return m_error; }
    void setError(const QString &error);
    // The latest picture: the video part of the window only. Null when there is none.
    const QImage &image() const { return m_image; }

    // Switches the preview on when windows can be captured in this session; otherwise says why
    // and leaves it as it is.
    void enable();
    // Keeps, starts, restarts or stops the capture to follow the reading; nothing while
    // switched off.
    void refresh(const PlaybackSnapshot &snapshot, MediaSource source);
    // Stops the capture and drops the picture; leaves `enabled` and `error` as they are.
    void clear();

    // A view showing the preview counts itself in while on screen; pictures are read only
    // while at least one is.
    void addViewer();
    void removeViewer();
    int viewers() const { return m_viewers; }

    // The capture running now, if any.
    const VideoCaptureOutput *output() const { return m_output.get(); }
    // The search for the video in a window whose page does not say where it is, if any.
    const VideoViewportSearch *search() const { return m_search.get(); }

    // The window classes a browser's windows carry on this desktop; none for browsers that
    // do not run here.
    static QStringList windowClasses(MediaSource source);

    static QString unavailableMessage();
    static QString lostMessage();
    static QString unusableMessage();
    static QString unmatchedMessage();
    static QString waitingMessage();
    static QString lookingMessage();

Q_SIGNALS:
    void changed();

private:
    struct Selection
    {
        MediaSource source;
        qint32 pid;
        QString title;
        // None when the reading does not say where the video is.
        std::optional<VideoViewport> viewport;

        bool operator==(const Selection &) const = default;
    };

    void capture(const VideoCapturePlan &plan, const CapturedWindow &window);
    void look(const CapturedWindow &window);
    void place(quint64 generation, const VideoViewport &viewport);
    void applyViewers();
    void renewLease();
    void show(quint64 generation, quint64 output, const QImage &picture);
    void fail(quint64 generation, const QString &message);
    void stop(const QString &message);

    Clock &m_clock;
    WindowCapture *m_capture;
    bool m_enabled = false;
    QString m_error;
    QImage m_image;
    std::unique_ptr<ScheduledWork> m_expiry;
    // Where the lease ends on the clock's monotonic time.
    std::chrono::steady_clock::time_point m_leaseEnd;
    std::unique_ptr<VideoCaptureOutput> m_output;
    std::unique_ptr<VideoViewportSearch> m_search;
    // The output now current within the attempt: a found video that moved gets a new one.
    quint64 m_outputSerial = 0;
    // The attempt now current; every clear() moves it on, so the pictures and failures of an
    // earlier capture are dropped.
    quint64 m_generation = 1;
    std::optional<Selection> m_selection;
    int m_viewers = 0;
};
