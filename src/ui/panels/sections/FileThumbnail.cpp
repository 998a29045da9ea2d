/*
 * Holds one file's thumbnail and draws it, or the file's icon while there is none. setShown() and
 * setUrl() call request() when the state or file really changed and the preview is shown; the
 * answer lands in m_thumbnail and emits answered(). Starting a request drops the one before it, so
 * one watcher at most is waited for.
 */
#include "ui/panels/sections/FileThumbnail.h"

#include "platform/files/FileThumbnails.h"
#include "services/icons/NativeIconCache.h"
#include "ui/panels/sections/PanelWork.h"

#include <QPainter>

FileThumbnail::FileThumbnail(const QUrl &url, int side, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_side(side)
{
}

void FileThumbnail::setUrl(const QUrl &url)
{
    if (m_url == url) {
        return;
    }
    m_url = url;
    if (m_shown) {
        request();
    }
}

void FileThumbnail::setShown(bool shown)
{
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    if (shown) {
        request();
    } else {
        drop();
    }
}

void FileThumbnail::paint(QPainter &painter, const QPointF &topLeft) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(topLeft, QSizeF(m_side, m_side));
    if (m_thumbnail.isNull()) {
        NativeIconCache::shared().iconForFile(m_url.toLocalFile()).paint(&painter, box.toRect());
    } else {
        // Scaled to fit whole inside the square, centred.
        const QSizeF drawn = QSizeF(m_thumbnail.size()).scaled(box.size(), Qt::KeepAspectRatio);
        // In a square of 40, a 200 by 100 picture becomes 40 by 20 and starts 10 below the top.
        painter.drawImage(QRectF(box.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn),
                          m_thumbnail);
    }
    painter.restore();
}

void FileThumbnail::drop()
{
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
}

void FileThumbnail::request()
{
    // The picture shown stays until the new answer replaces it; a waiting answer is dropped.
    drop();
    m_watcher = new QFutureWatcher<QImage>(this);
    QFutureWatcher<QImage> *watcher = m_watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // A null answer is stored as well and sends paint() back to the icon.
        m_thumbnail = watcher->result();
        watcher->deleteLater();
        m_watcher = nullptr;
        Q_EMIT answered();
    });
    // Path and size are worked out before the work starts, so it touches no member; a side of 40
    // asks for 80 pixels.
    watcher->setFuture(PanelWork::run([path = m_url.toLocalFile(), pixels = m_side * scale] {
        return FileThumbnails::make(path, pixels);
    }));
}
