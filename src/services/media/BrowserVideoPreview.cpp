#include "services/media/BrowserVideoPreview.h"

#include "platform/Clock.h"
#include "platform/WindowCapture.h"
#include "services/media/VideoCaptureOutput.h"
#include "services/media/VideoCapturePlan.h"

#include <cmath>

using namespace Qt::StringLiterals;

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

    std::optional<VideoCapturePlan> plan;
    QList<CapturedWindow> windows;
    std::optional<qint32> pid;
    if (MediaSources::isBrowser(source) && snapshot.videoViewport) {
        plan = VideoCapturePlan::make(*snapshot.videoViewport);
    }
    if (plan && !snapshot.title.isEmpty()) {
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

    const Selection candidate { source, *pid, snapshot.title, plan->viewport };
    if (m_selection == candidate) {
        renewLease();
        return;
    }
    clear();
    m_selection = candidate;

    const VideoViewport &viewport = candidate.viewport;
    QList<CapturedWindow> matches;
    for (const CapturedWindow &window : std::as_const(windows)) {
        if (window.pid == candidate.pid && window.onScreen && previewNear(window.frame.x(), viewport.screenX)
            && previewNear(window.frame.y(), viewport.screenY)
            && previewNear(window.frame.width(), viewport.outerWidth)
            && previewNear(window.frame.height(), viewport.outerHeight) && !window.title.isEmpty()
            && window.title.contains(snapshot.title, Qt::CaseSensitive)) {
            matches.append(window);
        }
    }
    // Two windows alike are as unknown as none: the picture could be the wrong one.
    if (matches.size() != 1) {
        stop(unmatchedMessage());
        return;
    }

    const quint64 generation = m_generation;
    m_output = std::make_unique<VideoCaptureOutput>(
        *plan, matches.constFirst(), *m_capture,
        [this, generation](const QImage &picture) {
            QMetaObject::invokeMethod(
                this, [this, generation, picture] { show(generation, picture); }, Qt::QueuedConnection);
        },
        [this, generation](const QString &message) {
            QMetaObject::invokeMethod(
                this, [this, generation, message] { fail(generation, message); }, Qt::QueuedConnection);
        });
    renewLease();
    m_output->setTicking(m_viewers > 0);
    m_error.clear();
    Q_EMIT changed();
}

void BrowserVideoPreview::clear()
{
    ++m_generation;
    m_expiry.reset();
    // Waits for a picture being read; whatever it hands over afterwards is of an old attempt.
    m_output.reset();
    m_selection.reset();
    if (!m_image.isNull()) {
        m_image = QImage();
        Q_EMIT changed();
    }
}

void BrowserVideoPreview::addViewer()
{
    if (++m_viewers == 1 && m_output) {
        m_output->setTicking(true);
    }
}

void BrowserVideoPreview::removeViewer()
{
    if (m_viewers > 0 && --m_viewers == 0 && m_output) {
        m_output->setTicking(false);
    }
}

void BrowserVideoPreview::renewLease()
{
    const quint64 generation = m_generation;
    m_expiry = m_clock.schedule(lease, [this, generation] {
        if (generation == m_generation) {
            stop(waitingMessage());
        }
    });
}

void BrowserVideoPreview::show(quint64 generation, const QImage &picture)
{
    if (generation != m_generation || !m_output) {
        return;
    }
    VideoFrameGate &gate = m_output->gate();
    if (m_enabled && gate.isOpen()) {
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
