#pragma once

#include "platform/WindowCapture.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>

// Reads one window on a thread of its own: on a beat, only while switched on, it hands the
// window's grabber (made on that thread, the only one that uses it) to the reading, until the
// reading says there is nothing more to read. While switched off, or once stopped, the thread
// sleeps. Shared by the video capture and the search for the video.
class WindowReadingThread
{
public:
    // Runs on the thread at each beat; false stops the beat for good. The grabber is null when
    // none could be made.
    using Reading = std::function<bool(WindowGrabber *grabber)>;

    WindowReadingThread(const QString &name, std::chrono::milliseconds interval, quint32 window,
                        const WindowCapture &capture, Reading reading);
    // Stops the thread, waiting for a reading under way.
    ~WindowReadingThread();

    WindowReadingThread(const WindowReadingThread &) = delete;
    WindowReadingThread &operator=(const WindowReadingThread &) = delete;

    // Starts or stops the beat.
    void setTicking(bool ticking);
    // How many times the beat woke the thread.
    quint64 wakeUps() const { return m_wakeUps.load(std::memory_order_relaxed); }

private:
    class Pump;

    std::atomic<quint64> m_wakeUps { 0 };
    QThread m_thread;
    Pump *m_pump;
};
