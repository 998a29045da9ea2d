#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QUrl>
#include <QWidget>

// A square preview of one file: its thumbnail once one has been made, its icon until then or
// when it has none. The thumbnail is made off the main thread each time the view is shown or its
// file changes; an answer for a file no longer shown, or that comes once the view is hidden, is
// dropped.
class FileThumbnail : public QWidget
{
    Q_OBJECT

public:
    // Thumbnails are made at twice the side, for sharp pictures on dense screens.
    static constexpr int scale = 2;

    FileThumbnail(const QUrl &url, int side, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url);
    // Null while the icon shows.
    const QImage &thumbnail() const { return m_thumbnail; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A request answered for the file shown (with a thumbnail or without one).
    void answered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void request();
    // Forgets the waiting request; the thumbnail maker finishes and its answer goes unread.
    void drop();

    QUrl m_url;
    int m_side;
    QImage m_thumbnail;
    QFutureWatcher<QImage> *m_watcher = nullptr;
};
