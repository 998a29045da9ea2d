/*
 * Runs the finder over pictures of one window, on the reading thread's beat. Each look compares
 * the window with the description held from the start, grabs it reduced and feeds the finder. A
 * failure is reported through the callback, and the false returned with it ends the beat for good,
 * so no second failure follows.
 */
#include "services/media/VideoViewportSearch.h"

#include "services/media/VideoCaptureOutput.h"
#include "services/media/VideoViewportFinder.h"

#include <algorithm>

using namespace Qt::StringLiterals;

VideoViewportSearch::VideoViewportSearch(CapturedWindow window, const WindowCapture &capture, Found found,
                                         Failed failed)
    : m_window(std::move(window))
    , m_found(std::move(found))
    , m_failed(std::move(failed))
    , m_thread(u"Halvorn.video-search"_s, interval, m_window.id, capture,
               [this](WindowGrabber *grabber) { return look(grabber); })
{
}

void VideoViewportSearch::setTicking(bool ticking)
{
    m_thread.setTicking(ticking);
}

bool VideoViewportSearch::look(WindowGrabber *grabber)
{
    if (!grabber || !grabber->isValid()) {
        m_failed(VideoCaptureOutput::unreadableMessage());
        return false;
    }
    if (!VideoCaptureOutput::stillMatches(grabber->describe(), m_window)) {
        m_failed(VideoCaptureOutput::windowChangedMessage());
        return false;
    }
    const QRect frame = m_window.frame;
    const QSize size = pictureSize(frame.size());
    const QImage picture = grabber->grab(QRect(QPoint(), frame.size()), size);
    if (picture.isNull()) {
        m_failed(VideoCaptureOutput::unreadableMessage());
        return false;
    }
    // A copy, because add() may change what found() refers to. Comparing the two reports a place
    // once, not at each beat.
    const std::optional<QRect> before = m_finder.found();
    const std::optional<QRect> found = m_finder.add(picture);
    if (found && found != before) {
        m_found(VideoViewportFinder::viewport(*found, size, frame));
    }
    return true;
}

QSize VideoViewportSearch::pictureSize(const QSize &frame)
{
    // Whole division drops the remainder, 1286 becoming 160, and a side under 8 still gives 1.
    return QSize(std::max(1, frame.width() / reduction), std::max(1, frame.height() / reduction));
}
