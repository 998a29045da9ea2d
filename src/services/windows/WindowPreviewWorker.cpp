/*
 * Takes the pictures of one job's windows in list order and reports each by signal as soon as it
 * is read, so a job that ends early still leaves the pictures it had.
 */
#include "services/windows/WindowPreviewWorker.h"

#include "model/windows/WindowPlacement.h"
#include "platform/WindowCapture.h"

WindowPreviewWorker::WindowPreviewWorker(WindowCapture &capture, QObject *parent)
    : QObject(parent)
    , m_capture(capture)
{
}

void WindowPreviewWorker::capture(int job, const QUuid &generation, const QList<PreviewRequest> &windows)
{
    for (const PreviewRequest &window : windows) {
        // Looked at between windows only: a picture already begun is finished. A job overtaken
        // this way ends without a signal.
        if (m_latest.load() != job) {
            return;
        }
        const std::unique_ptr<WindowGrabber> grabber = m_capture.grabber(window.number);
        if (!grabber || !grabber->isValid()) {
            Q_EMIT failed(job, generation, QStringLiteral("the display could not be read. Refresh to try again."));
            return;
        }
        // A window that closed in the meantime simply gets no picture.
        const std::optional<CapturedWindow> now = grabber->describe();
        if (!now || now->frame.isEmpty()) {
            continue;
        }
        // The area is counted from the window's own corner, hence the default point: a 800 by 600
        // window at (300, 200) is grabbed as (0, 0, 800, 600).
        const QImage picture = grabber->grab(QRect(QPoint(), now->frame.size()),
                                             WindowPlacement::previewSize(QSizeF(now->frame.size())));
        if (picture.isNull()) {
            Q_EMIT failed(job, generation,
                          QStringLiteral("a window’s picture could not be read. Refresh to try again."));
            return;
        }
        Q_EMIT captured(job, generation, window.id, picture);
    }
}
