/*
 * Runs a reading function at a fixed interval on a thread of its own. The outer object only starts
 * and ends the thread and posts requests to the pump, whose grabber, timer and flags are touched
 * on that thread alone and so need no lock. The wake-up count is the exception and is atomic.
 */
#include "services/media/WindowReadingThread.h"

#include <QTimer>

// Lives on the thread: the grabber, the beat and the reading.
class WindowReadingThread::Pump : public QObject
{
public:
    Pump(std::chrono::milliseconds interval, quint32 window, const WindowCapture &capture, Reading reading,
         std::atomic<quint64> &wakeUps)
        : m_window(window)
        , m_capture(capture)
        , m_reading(std::move(reading))
        , m_wakeUps(wakeUps)
        , m_timer(new QTimer(this))
    {
        m_timer->setInterval(interval);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { beat(); });
    }

    // On the thread: the grabber belongs to the thread that uses it.
    void open()
    {
        m_grabber = m_capture.grabber(m_window);
        m_opened = true;
        apply();
    }

    void setTicking(bool ticking)
    {
        m_wanted = ticking;
        apply();
    }

private:
    void apply()
    {
        // The beat needs the grabber opened, ticking wanted and no reading that has returned
        // false. Nothing clears m_stopped, so switching on again after that has no effect.
        const bool run = m_opened && m_wanted && !m_stopped;
        if (run && !m_timer->isActive()) {
            m_timer->start();
        } else if (!run && m_timer->isActive()) {
            m_timer->stop();
        }
    }

    void beat()
    {
        m_wakeUps.fetch_add(1, std::memory_order_relaxed);
        // The reading gets a null pointer when there is no grabber, and has to handle it.
        if (!m_reading(m_grabber.get())) {
            m_stopped = true;
            apply();
        }
    }

    const quint32 m_window;
    const WindowCapture &m_capture;
    Reading m_reading;
    std::atomic<quint64> &m_wakeUps;
    QTimer *m_timer;
    std::unique_ptr<WindowGrabber> m_grabber;
    bool m_opened = false;
    bool m_wanted = false;
    // The reading said there is nothing more to read.
    bool m_stopped = false;
};

WindowReadingThread::WindowReadingThread(const QString &name, std::chrono::milliseconds interval,
                                         quint32 window, const WindowCapture &capture, Reading reading)
    : m_pump(new Pump(interval, window, capture, std::move(reading), m_wakeUps))
{
    m_thread.setObjectName(name);
    // The timer is a child of the pump and moves with it, so its timeouts arrive on the new
    // thread.
    m_pump->moveToThread(&m_thread);
    // The pump and its timer go on their own thread, as it ends.
    Pump *const pump = m_pump;
    // Direct, because the signal is emitted on the ending thread, whose event loop no longer runs
    // to take a queued call.
    QObject::connect(
        &m_thread, &QThread::finished, pump, [pump] { delete pump; }, Qt::DirectConnection);
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(
        m_pump, [pump] { pump->open(); }, Qt::QueuedConnection);
}

WindowReadingThread::~WindowReadingThread()
{
    // Quitting lets a reading in progress finish. After the wait the pump is gone, so nothing uses
    // the references it was given any more.
    m_thread.quit();
    m_thread.wait();
}

void WindowReadingThread::setTicking(bool ticking)
{
    Pump *const pump = m_pump;
    // Queued after the opening posted by the constructor, so requests are handled in the order
    // they were made, and the caller never waits for a reading.
    QMetaObject::invokeMethod(
        m_pump, [pump, ticking] { pump->setTicking(ticking); }, Qt::QueuedConnection);
}
