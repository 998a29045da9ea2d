#include "services/media/VideoCaptureOutput.h"

#include <QTimer>

using namespace Qt::StringLiterals;

bool VideoFrameGate::accept()
{
    const std::lock_guard guard(m_lock);
    if (!m_open || m_pending) {
        return false;
    }
    m_pending = true;
    return true;
}

void VideoFrameGate::release()
{
    const std::lock_guard guard(m_lock);
    m_pending = false;
}

bool VideoFrameGate::close()
{
    const std::lock_guard guard(m_lock);
    return std::exchange(m_open, false);
}

bool VideoFrameGate::isOpen() const
{
    const std::lock_guard guard(m_lock);
    return m_open;
}

bool VideoFrameGate::isPending() const
{
    const std::lock_guard guard(m_lock);
    return m_pending;
}

// Lives on the output's thread: the grabber, the beat and the work of each picture.
class VideoCaptureOutput::Pump : public QObject
{
public:
    Pump(VideoCaptureOutput &output, const WindowCapture &capture, Deliver deliver, Failed failed)
        : m_output(output)
        , m_capture(capture)
        , m_deliver(std::move(deliver))
        , m_failed(std::move(failed))
        , m_timer(new QTimer(this))
    {
        m_timer->setInterval(interval);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    // On the thread: the grabber belongs to the thread that uses it.
    void open()
    {
        m_grabber = m_capture.grabber(m_output.m_window.id);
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
        const bool run = m_opened && m_wanted && !m_stopped;
        if (run && !m_timer->isActive()) {
            m_timer->start();
        } else if (!run && m_timer->isActive()) {
            m_timer->stop();
        }
    }

    bool stillMatches() { return VideoCaptureOutput::stillMatches(m_grabber->describe(), m_output.m_window); }

    void tick()
    {
        m_output.m_wakeUps.fetch_add(1, std::memory_order_relaxed);
        VideoFrameGate &gate = m_output.m_gate;
        // A closed gate, or a picture still on its way to the screen: this beat is skipped.
        if (!gate.accept()) {
            if (!gate.isOpen()) {
                stop();
            }
            return;
        }
        if (!m_grabber || !m_grabber->isValid()) {
            fail(unreadableMessage());
            return;
        }
        if (!stillMatches()) {
            fail(windowChangedMessage());
            return;
        }
        const QRect frame = m_output.m_window.frame;
        const std::optional<QRect> crop = m_output.m_plan.viewport.crop(frame.width(), frame.height());
        const QImage picture
            = crop ? m_grabber->grab(*crop, VideoCapturePlan::pictureSize(crop->size())) : QImage();
        if (picture.isNull()) {
            fail(unreadableMessage());
            return;
        }
        // The window may have changed while it was read.
        if (!stillMatches()) {
            fail(windowChangedMessage());
            return;
        }
        if (!gate.isOpen()) {
            gate.release();
            stop();
            return;
        }
        // The slot stays taken until the main thread has dealt with the picture.
        m_deliver(picture);
    }

    void fail(const QString &message)
    {
        VideoFrameGate &gate = m_output.m_gate;
        gate.release();
        stop();
        if (gate.close()) {
            m_failed(message);
        }
    }

    void stop()
    {
        m_stopped = true;
        apply();
    }

    VideoCaptureOutput &m_output;
    const WindowCapture &m_capture;
    Deliver m_deliver;
    Failed m_failed;
    QTimer *m_timer;
    std::unique_ptr<WindowGrabber> m_grabber;
    bool m_opened = false;
    bool m_wanted = false;
    // After a failure, or once the gate was closed: nothing more to read.
    bool m_stopped = false;
};

VideoCaptureOutput::VideoCaptureOutput(VideoCapturePlan plan, CapturedWindow window,
                                       const WindowCapture &capture, Deliver deliver, Failed failed)
    : m_plan(std::move(plan))
    , m_window(std::move(window))
    , m_pump(new Pump(*this, capture, std::move(deliver), std::move(failed)))
{
    m_thread.setObjectName(u"Halvorn.video-preview"_s);
    m_pump->moveToThread(&m_thread);
    // The pump and its timer go on their own thread, as it ends.
    Pump *const pump = m_pump;
    QObject::connect(
        &m_thread, &QThread::finished, pump, [pump] { delete pump; }, Qt::DirectConnection);
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(
        m_pump, [pump] { pump->open(); }, Qt::QueuedConnection);
}

VideoCaptureOutput::~VideoCaptureOutput()
{
    m_gate.close();
    m_thread.quit();
    m_thread.wait();
}

void VideoCaptureOutput::setTicking(bool ticking)
{
    Pump *const pump = m_pump;
    QMetaObject::invokeMethod(
        m_pump, [pump, ticking] { pump->setTicking(ticking); }, Qt::QueuedConnection);
}

bool VideoCaptureOutput::stillMatches(const std::optional<CapturedWindow> &now, const CapturedWindow &started)
{
    return now && now->pid == started.pid && now->title == started.title && now->onScreen
        && now->frame == started.frame;
}

QString VideoCaptureOutput::windowChangedMessage()
{
    return u"The browser window changed. Waiting for fresh YouTube metadata."_s;
}

QString VideoCaptureOutput::unreadableMessage()
{
    return u"The captured video frame could not be displayed."_s;
}
