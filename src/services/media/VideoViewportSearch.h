#pragma once

#include "platform/WindowCapture.h"
#include "services/media/VideoViewport.h"
#include "services/media/VideoViewportFinder.h"
#include "services/media/WindowReadingThread.h"

#include <QRect>
#include <QString>
#include <chrono>
#include <functional>

// Looks for the video in a browser window whose page does not say where it is: on a thread of
// its own, twice a second while it ticks, it checks that the window is still the one it was
// started for, reads the whole window at an eighth of its size and hands the pictures to a
// VideoViewportFinder. It reports each new place of the video, and the first failure, after
// which it stops: the window moved, was resized, renamed, hidden or closed, or could not be
// read. Made for one window once and never reused; it ticks only while switched on.
class VideoViewportSearch
{
public:
    static constexpr std::chrono::milliseconds interval { 500 };
    // The window is read at 1/8 of its size each way.
    static constexpr int reduction = 8;

    // Called on the search's thread: with the viewport of the video in the window whenever it is
    // found in a new place; with a finished sentence at most once, when the search fails.
    using Found = std::function<void(const VideoViewport &viewport)>;
    using Failed = std::function<void(const QString &message)>;

    VideoViewportSearch(CapturedWindow window, const WindowCapture &capture, Found found, Failed failed);
    VideoViewportSearch(const VideoViewportSearch &) = delete;
    VideoViewportSearch &operator=(const VideoViewportSearch &) = delete;

    const CapturedWindow &window() const { return m_window; }

    // Starts or stops the beat; without it the thread sleeps.
    void setTicking(bool ticking);
    // How many times the beat woke the thread.
    quint64 wakeUps() const { return m_thread.wakeUps(); }

    // The size the window is read at.
    static QSize pictureSize(const QSize &frame);

private:
    // On the search's thread: one look at the window; false once the search failed.
    bool look(WindowGrabber *grabber);

    CapturedWindow m_window;
    Found m_found;
    Failed m_failed;
    // Used on the search's thread only.
    VideoViewportFinder m_finder;
    // Last, so that it stops before anything its reading uses goes.
    WindowReadingThread m_thread;
};
