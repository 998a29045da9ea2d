#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QUrl>

class QPainter;

// A square preview of one file: its thumbnail once one has been made, its icon until then or
// when it has none. The thumbnail is made off the main thread each time the preview is shown or
// its file changes while it is; an answer for a file no longer shown, or that comes once the
// preview is hidden, is dropped. A list draws one for each row in view.
class FileThumbnail : public QObject
{
    Q_OBJECT

public:
    // Thumbnails are made at twice the side, for sharp pictures on dense screens.
    static constexpr int scale = 2;

    FileThumbnail(const QUrl &url, int side, QObject *parent = nullptr);

    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url);
    int side() const { return m_side; }
    // Null while the icon shows.
    const QImage &thumbnail() const { return m_thumbnail; }

    // Shown, it asks for the thumbnail; hidden, it forgets the answer it waits for.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // Draws the preview into the square of its side at `topLeft`.
    void paint(QPainter &painter, const QPointF &topLeft) const;

Q_SIGNALS:
    // A request answered for the file shown (with a thumbnail or without one).
    void answered();

private:
    void request();
    // Forgets the waiting request; the thumbnail maker finishes and its answer goes unread.
    void drop();

    QUrl m_url;
    int m_side;
    bool m_shown = false;
    QImage m_thumbnail;
    QFutureWatcher<QImage> *m_watcher = nullptr;
};
