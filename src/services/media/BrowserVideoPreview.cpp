#include "services/media/BrowserVideoPreview.h"

#include "platform/Clock.h"
#include "platform/WindowCapture.h"
#include "services/media/VideoCaptureOutput.h"
#include "services/media/VideoCapturePlan.h"
#include "services/media/VideoViewportFinder.h"
#include "services/media/VideoViewportSearch.h"

#include <cmath>

using namespace Qt::StringLiterals;

// The capture's gate and the timer here keep one lease: pictures stop when the timer stops the
// capture.
static_assert(BrowserVideoPreview::lease == VideoCaptureOutput::lease);

namespace {

// How far a window's frame may lie from where the page says its window is, in pixels.
constexpr double previewWindowSlack = 8;

bool previewNear(double frame, double page)
{
    return std::abs(frame - page) < previewWindowSlack;
}

} // namespace

BrowserVideoPreview::BrowserVideoPreview(Clock &clock, WindowCapture *capture, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_capture(capture)
{
}

BrowserVideoPreview::~BrowserVideoPreview() = default;

void BrowserVideoPreview::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT changed();
}

void BrowserVideoPreview::setError(const QString &error)
{
    m_error = error;
    Q_EMIT changed();
}

QStringList BrowserVideoPreview::windowClasses(MediaSource source)
{
    switch (source) {
    case MediaSource::chrome:
        return { u"google-chrome"_s, u"chromium"_s, u"chromium-browser"_s };
    case MediaSource::brave:
        return { u"brave-browser"_s };
    default:
        return {};
    }
}

QString BrowserVideoPreview::unavailableMessage()
{
    return u"Windows cannot be captured in this desktop session. Sign in to an X11 session, then try again."_s;
}

QString BrowserVideoPreview::lostMessage()
{
    return u"Window capture is no longer available."_s;
}

QString BrowserVideoPreview::unusableMessage()
{
    return u"Connect a supported browser with a visible YouTube video in a normal window."_s;
}

QString BrowserVideoPreview::unmatchedMessage()
{
    return u"The selected YouTube window could not be matched. Keep it visible and refresh."_s;
}

QString BrowserVideoPreview::lookingMessage()
{
    return u"Looking for the video\u2026"_s;
}

QString BrowserVideoPreview::waitingMessage()
{
    return u"Waiting for fresh YouTube metadata. Preview pauses when the browser stops responding."_s;
}

void BrowserVideoPreview::enable()
{
    if (m_capture && m_capture->isAvailable()) {
        m_enabled = true;
        m_error.clear();
    } else {
        m_error = unavailableMessage();
    }
    Q_EMIT changed();
}

void BrowserVideoPreview::refresh(const PlaybackSnapshot &snapshot, MediaSource source)
{
    if (!m_enabled) {
        return;
    }
    if (!m_capture || !m_capture->isAvailable()) {
        clear();
        m_enabled = false;
        m_error = lostMessage();
        Q_EMIT changed();
        return;
    }

    // A reading without a viewport is usable too: the video is then looked for in the window.
    std::optional<VideoCapturePlan> plan;
    bool usable = MediaSources::isBrowser(source) && !snapshot.title.isEmpty();
    if (usable && snapshot.videoViewport) {
        plan = VideoCapturePlan::make(*snapshot.videoViewport);
        usable = bool(plan);
    }
    QList<CapturedWindow> windows;
    std::optional<qint32> pid;
    if (usable) {
        // The browser runs when one of its windows is there; its process is that of the first.
        const QStringList classes = windowClasses(source);
        windows = m_capture->windows();
        for (const CapturedWindow &window : std::as_const(windows)) {
            if (window.pid > 0
                && (classes.contains(window.className, Qt::CaseInsensitive)
                    || classes.contains(window.instanceName, Qt::CaseInsensitive))) {
                pid = window.pid;
                break;
            }
        }
    }
    if (!pid) {
        clear();
        m_error = unusableMessage();
        Q_EMIT changed();
        return;
    }

    const Selection candidate { source, *pid, snapshot.title, snapshot.videoViewport };
    if (m_selection == candidate) {
        renewLease();
        return;
    }
    clear();
    m_selection = candidate;

    QList<CapturedWindow> matches;
    for (const CapturedWindow &window : std::as_const(windows)) {
        const bool placed = !plan
            || (previewNear(window.frame.x(), plan->viewport.screenX)
                && previewNear(window.frame.y(), plan->viewport.screenY)
                && previewNear(window.frame.width(), plan->viewport.outerWidth)
                && previewNear(window.frame.height(), plan->viewport.outerHeight));
        if (window.pid == candidate.pid && window.onScreen && placed && !window.title.isEmpty()
            && window.title.contains(snapshot.title, Qt::CaseSensitive)) {
            matches.append(window);
        }
    }
    // Two windows alike are as unknown as none: the picture could be the wrong one.
    if (matches.size() != 1) {
        stop(unmatchedMessage());
        return;
    }
    const CapturedWindow &window = matches.constFirst();
    if (!plan && window.fullScreen) {
        plan = VideoCapturePlan::make(VideoViewportFinder::wholeWindow(window.frame));
    }
    renewLease();
    if (plan) {
        capture(*plan, window);
        m_error.clear();
    } else {
        look(window);
        m_error = lookingMessage();
    }
    Q_EMIT changed();
}

void BrowserVideoPreview::capture(const VideoCapturePlan &plan, const CapturedWindow &window)
{
    const quint64 generation = m_generation;
    const quint64 serial = ++m_outputSerial;
    // The previous output goes first: its thread ends before the new one starts.
    m_output.reset();
    m_output = std::make_unique<VideoCaptureOutput>(
        plan, window, *m_capture, m_clock,
        [this, generation, serial](const QImage &picture) {
            QMetaObject::invokeMethod(
                this, [this, generation, serial, picture] { show(generation, serial, picture); },
                Qt::QueuedConnection);
        },
        [this, generation](const QString &message) {
            QMetaObject::invokeMethod(
                this, [this, generation, message] { fail(generation, message); }, Qt::QueuedConnection);
        });
    m_output->setTicking(m_viewers > 0);
}

void BrowserVideoPreview::look(const CapturedWindow &window)
{
    const quint64 generation = m_generation;
    m_search = std::make_unique<VideoViewportSearch>(
        window, *m_capture,
        [this, generation](const VideoViewport &viewport) {
            QMetaObject::invokeMethod(
                this, [this, generation, viewport] { place(generation, viewport); }, Qt::QueuedConnection);
        },
        [this, generation](const QString &message) {
            QMetaObject::invokeMethod(
                this, [this, generation, message] { fail(generation, message); }, Qt::QueuedConnection);
        });
    m_search->setTicking(m_viewers > 0);
}

void BrowserVideoPreview::place(quint64 generation, const VideoViewport &viewport)
{
    if (generation != m_generation || !m_search) {
        return;
    }
    // The search goes on beside the capture, so that a video that moves (the page scrolled) is
    // followed; a place too small to cut out is no video.
    if (const std::optional<VideoCapturePlan> plan = VideoCapturePlan::make(viewport)) {
        capture(*plan, m_search->window());
        // Found without a new reading: the lease the last reading gave still holds.
        m_output->gate().renew(m_leaseEnd);
    }
}

void BrowserVideoPreview::clear()
{
    ++m_generation;
    m_expiry.reset();
    // Waits for a picture being read; whatever it hands over afterwards is of an old attempt.
    m_output.reset();
    m_search.reset();
    m_selection.reset();
    if (!m_image.isNull()) {
        m_image = QImage();
        Q_EMIT changed();
    }
}

void BrowserVideoPreview::addViewer()
{
    if (++m_viewers == 1) {
        applyViewers();
    }
}

void BrowserVideoPreview::removeViewer()
{
    if (m_viewers > 0 && --m_viewers == 0) {
        applyViewers();
    }
}

void BrowserVideoPreview::applyViewers()
{
    if (m_output) {
        m_output->setTicking(m_viewers > 0);
    }
    if (m_search) {
        m_search->setTicking(m_viewers > 0);
    }
}

void BrowserVideoPreview::renewLease()
{
    m_leaseEnd = m_clock.monotonic() + lease;
    if (m_output) {
        m_output->gate().renew(m_leaseEnd);
    }
    const quint64 generation = m_generation;
    m_expiry = m_clock.schedule(lease, [this, generation] {
        if (generation == m_generation) {
            stop(waitingMessage());
        }
    });
}

void BrowserVideoPreview::show(quint64 generation, quint64 output, const QImage &picture)
{
    if (generation != m_generation || !m_output || output != m_outputSerial) {
        return;
    }
    VideoFrameGate &gate = m_output->gate();
    const std::optional<VideoFrameGate::Uptime> deadline = gate.deadline();
    // A picture that arrives once the lease has run out is dropped, as the capture would have.
    if (m_enabled && deadline && *deadline > m_clock.monotonic()) {
        m_image = picture;
        m_error.clear();
        Q_EMIT changed();
    }
    gate.release();
}

void BrowserVideoPreview::fail(quint64 generation, const QString &message)
{
    if (generation == m_generation) {
        stop(message);
    }
}

void BrowserVideoPreview::stop(const QString &message)
{
    clear();
    m_error = message;
    Q_EMIT changed();
}
