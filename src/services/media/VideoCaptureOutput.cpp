#include "services/media/VideoCaptureOutput.h"

using namespace Qt::StringLiterals;

VideoFrameGate::VideoFrameGate(Uptime deadline)
    : m_deadline(deadline)
{
}

bool VideoFrameGate::accept(Uptime now)
{
    const std::lock_guard guard(m_lock);
    if (!m_open || m_pending || m_deadline <= now) {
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

void VideoFrameGate::renew(Uptime deadline)
{
    const std::lock_guard guard(m_lock);
    if (m_open) {
        m_deadline = deadline;
    }
}

std::optional<VideoFrameGate::Uptime> VideoFrameGate::deadline() const
{
    const std::lock_guard guard(m_lock);
    return m_open ? std::optional(m_deadline) : std::nullopt;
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

VideoCaptureOutput::VideoCaptureOutput(VideoCapturePlan plan, CapturedWindow window,
                                       const WindowCapture &capture, const Clock &clock, Deliver deliver,
                                       Failed failed)
    : m_plan(std::move(plan))
    , m_window(std::move(window))
    , m_clock(clock)
    , m_gate(clock.monotonic() + lease)
    , m_deliver(std::move(deliver))
    , m_failed(std::move(failed))
    , m_thread(u"Halvorn.video-preview"_s, interval, m_window.id, capture,
               [this](WindowGrabber *grabber) { return read(grabber); })
{
}

VideoCaptureOutput::~VideoCaptureOutput()
{
    m_gate.close();
}

void VideoCaptureOutput::setTicking(bool ticking)
{
    m_thread.setTicking(ticking);
}

bool VideoCaptureOutput::read(WindowGrabber *grabber)
{
    // A closed gate, a lease run out or a picture still on its way to the screen: this beat is
    // skipped.
    if (!m_gate.accept(m_clock.monotonic())) {
        return m_gate.isOpen();
    }
    if (!grabber || !grabber->isValid()) {
        return fail(unreadableMessage());
    }
    if (!stillMatches(grabber->describe(), m_window)) {
        return fail(windowChangedMessage());
    }
    const QRect frame = m_window.frame;
    const std::optional<QRect> crop = m_plan.viewport.crop(frame.width(), frame.height());
    const QImage picture
        = crop ? grabber->grab(*crop, VideoCapturePlan::pictureSize(crop->size())) : QImage();
    if (picture.isNull()) {
        return fail(unreadableMessage());
    }
    // The window may have changed while it was read.
    if (!stillMatches(grabber->describe(), m_window)) {
        return fail(windowChangedMessage());
    }
    const VideoFrameGate::Uptime now = m_clock.monotonic();
    const std::optional<VideoFrameGate::Uptime> deadline = m_gate.deadline();
    if (!deadline) {
        m_gate.release();
        return false;
    }
    // The lease ran out while the window was read: the browser stopped reporting the page.
    if (*deadline <= now) {
        return fail(windowChangedMessage());
    }
    // The slot stays taken until the main thread has dealt with the picture.
    m_deliver(picture);
    return true;
}

bool VideoCaptureOutput::fail(const QString &message)
{
    m_gate.release();
    if (m_gate.close()) {
        m_failed(message);
    }
    return false;
}

bool VideoCaptureOutput::stillMatches(const std::optional<CapturedWindow> &now, const CapturedWindow &started)
{
    // A window that names no process could belong to any program: it never counts as the same.
    return started.pid > 0 && now && now->pid == started.pid && now->title == started.title && now->onScreen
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
