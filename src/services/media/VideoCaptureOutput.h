#pragma once

#include "platform/Clock.h"
#include "platform/WindowCapture.h"
#include "services/media/VideoCapturePlan.h"
#include "services/media/WindowReadingThread.h"

#include <QImage>
#include <QString>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

// Lets one picture at a time through from the capture to the screen, only before the preview's
// lease runs out, and none once closed. Shared by the capture's thread and the main thread;
// every access takes its lock, which is never held while anything else runs.
class VideoFrameGate
{
public:
    using Uptime = std::chrono::steady_clock::time_point;

    explicit VideoFrameGate(Uptime deadline);

    // Takes the one slot for a picture: only while open, before the deadline and free.
    bool accept(Uptime now);
    // Frees the slot: the picture was shown or given up.
    void release();
    // Closes the gate for good; true when it was open until now.
    bool close();
    // Moves the lease's end, while the gate is open.
    void renew(Uptime deadline);
    // The lease's end while the gate is open; none once closed.
    std::optional<Uptime> deadline() const;
    bool isOpen() const;
    bool isPending() const;

private:
    mutable std::mutex m_lock;
    bool m_open = true;
    bool m_pending = false;
    Uptime m_deadline;
};

// The capture of one browser window for its video: on a thread of its own, 15 times a second
// while it ticks, it checks that the window is still the one it was started for, reads the part
// of the window where the video is, scales it to fit 640 × 360 and hands it over, only while the
// preview's lease holds. It reports the first failure, and then stops: the window moved, was
// resized, renamed, hidden or closed, its picture could not be read, or the lease ran out while
// it was read. Made for one window once and never reused; it ticks only while switched on, so a
// preview nobody looks at costs nothing.
class VideoCaptureOutput
{
public:
    // At most 15 pictures a second: the whole millisecond at or just above a fifteenth.
    static constexpr std::chrono::milliseconds interval { 67 };
    // How long pictures may be handed over without a renewal.
    static constexpr std::chrono::seconds lease { 3 };

    // Called on the capture's thread: with each picture, while the gate lets it through; with
    // a finished sentence at most once, when the capture fails.
    using Deliver = std::function<void(const QImage &picture)>;
    using Failed = std::function<void(const QString &message)>;

    // The lease runs until 3 s after now on the clock's monotonic time, which the capture's
    // thread reads too.
    VideoCaptureOutput(VideoCapturePlan plan, CapturedWindow window, const WindowCapture &capture,
                       const Clock &clock, Deliver deliver, Failed failed);
    // Stops the thread, waiting for a picture being read.
    ~VideoCaptureOutput();

    VideoCaptureOutput(const VideoCaptureOutput &) = delete;
    VideoCaptureOutput &operator=(const VideoCaptureOutput &) = delete;

    VideoFrameGate &gate() { return m_gate; }
    const VideoCapturePlan &plan() const { return m_plan; }
    const CapturedWindow &window() const { return m_window; }

    // Starts or stops the beat; without it the thread sleeps.
    void setTicking(bool ticking);
    // How many times the beat woke the thread.
    quint64 wakeUps() const { return m_thread.wakeUps(); }

    // Whether a window as described now is still the one a capture started on: same process,
    // title and frame, and on screen. A window without an owning process never is.
    static bool stillMatches(const std::optional<CapturedWindow> &now, const CapturedWindow &started);

    // The messages of a failed capture.
    static QString windowChangedMessage();
    static QString unreadableMessage();

private:
    // On the capture's thread: one picture; false once there is nothing more to read.
    bool read(WindowGrabber *grabber);
    bool fail(const QString &message);

    VideoCapturePlan m_plan;
    CapturedWindow m_window;
    const Clock &m_clock;
    VideoFrameGate m_gate;
    Deliver m_deliver;
    Failed m_failed;
    // Last, so that it stops before anything its reading uses goes.
    WindowReadingThread m_thread;
};
