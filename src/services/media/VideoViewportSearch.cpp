#include "services/media/VideoViewportSearch.h"

#include "services/media/VideoCaptureOutput.h"
#include "services/media/VideoViewportFinder.h"

#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

// Lives on the search's thread: the grabber, the finder and the beat.
class VideoViewportSearch::Pump : public QObject
{
public:
    Pump(VideoViewportSearch &search, const WindowCapture &capture, Found found, Failed failed)
        : m_search(search)
        , m_capture(capture)
        , m_found(std::move(found))
        , m_failed(std::move(failed))
        , m_timer(new QTimer(this))
    {
        m_timer->setInterval(interval);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    // On the thread: the grabber belongs to the thread that uses it.
    void open()
    {
        m_grabber = m_capture.grabber(m_search.m_window.id);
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

    void tick()
    {
        m_search.m_wakeUps.fetch_add(1, std::memory_order_relaxed);
        if (!m_grabber || !m_grabber->isValid()) {
            fail(VideoCaptureOutput::unreadableMessage());
            return;
        }
        if (!VideoCaptureOutput::stillMatches(m_grabber->describe(), m_search.m_window)) {
            fail(VideoCaptureOutput::windowChangedMessage());
            return;
        }
        const QRect frame = m_search.m_window.frame;
        const QSize size = pictureSize(frame.size());
        const QImage picture = m_grabber->grab(QRect(QPoint(), frame.size()), size);
        if (picture.isNull()) {
            fail(VideoCaptureOutput::unreadableMessage());
            return;
        }
        const std::optional<QRect> before = m_finder.found();
        const std::optional<QRect> found = m_finder.add(picture);
        if (found && found != before) {
            m_found(VideoViewportFinder::viewport(*found, size, frame));
        }
    }

    void fail(const QString &message)
    {
        m_stopped = true;
        apply();
        m_failed(message);
    }

    VideoViewportSearch &m_search;
    const WindowCapture &m_capture;
    Found m_found;
    Failed m_failed;
    QTimer *m_timer;
    std::unique_ptr<WindowGrabber> m_grabber;
    VideoViewportFinder m_finder;
    bool m_opened = false;
    bool m_wanted = false;
    // After a failure: nothing more to read.
    bool m_stopped = false;
};

VideoViewportSearch::VideoViewportSearch(CapturedWindow window, const WindowCapture &capture, Found found,
                                         Failed failed)
    : m_window(std::move(window))
    , m_pump(new Pump(*this, capture, std::move(found), std::move(failed)))
{
    m_thread.setObjectName(u"Halvorn.video-search"_s);
    m_pump->moveToThread(&m_thread);
    // The pump and its timer go on their own thread, as it ends.
    Pump *const pump = m_pump;
    QObject::connect(
        &m_thread, &QThread::finished, pump, [pump] { delete pump; }, Qt::DirectConnection);
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(
        m_pump, [pump] { pump->open(); }, Qt::QueuedConnection);
}

VideoViewportSearch::~VideoViewportSearch()
{
    m_thread.quit();
    m_thread.wait();
}

void VideoViewportSearch::setTicking(bool ticking)
{
    Pump *const pump = m_pump;
    QMetaObject::invokeMethod(
        m_pump, [pump, ticking] { pump->setTicking(ticking); }, Qt::QueuedConnection);
}

QSize VideoViewportSearch::pictureSize(const QSize &frame)
{
    return QSize(std::max(1, frame.width() / reduction), std::max(1, frame.height() / reduction));
}
