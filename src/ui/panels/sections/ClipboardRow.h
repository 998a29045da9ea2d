#pragma once

#include "services/clipboard/ClipboardEntry.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <functional>
#include <memory>

class ClipboardPanelModel;
class ClipboardStore;
class Opener;
class QMimeData;

// One remembered copy in the clipboard panel: a preview, the title in at most two lines, the
// time it was copied and the favourite's star, on a rounded card. A click puts the entry back
// on the clipboard, dragging carries it elsewhere, and the context menu copies, marks, shows a
// file in its folder or removes. A picture's thumbnail is decoded off the main thread. Main thread
// only.
class ClipboardRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr double padding = 12;
    static constexpr double spacing = 12;
    static constexpr double cornerRadius = 10;
    static constexpr double previewSide = 34;
    static constexpr double previewRadius = 6;

    // `now` gives the instant the time is written relative to.
    ClipboardRow(ClipboardEntry entry, ClipboardPanelModel &model, ClipboardStore &store, Opener *opener,
                 std::function<QDateTime()> now, QWidget *parent = nullptr);

    const ClipboardEntry &entry() const { return m_entry; }

    // What the row shows as its title: "Image", a file's name, or the text with its line breaks
    // as spaces.
    static QString title(const ClipboardEntry &entry);
    // The text cut in its middle, at character boundaries and marked by an ellipsis, so that it
    // takes at most two lines of `width` in the font; the text itself when it fits.
    static QString shortened(const QString &text, const QFont &font, double width);
    // What a drag of the entry carries: the file, the picture's PNG or the text; nothing when
    // the file or picture is gone.
    static std::unique_ptr<QMimeData> dragContents(const ClipboardEntry &entry, const ClipboardStore &store);

    // The picture at `path`, a file of the history, read within the history's picture limit and
    // scaled to cover a square of `side` pixels; null when it cannot be shown. Any thread.
    static QImage thumbnailOf(const QString &path, int side);

    // The context menu's items, in order (a null entry for the divider).
    QList<QAction *> menuActions(QObject *parent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double textWidth(int width) const;
    // The shortened title for the width, worked out again only when the width changes.
    const QString &titleFor(double width) const;
    // That title laid out in lines of the width, again only when the width changes; `lines` is
    // how many it took, counted up to one past the most shown.
    const QTextLayout &titleLayout(double width, int &lines) const;
    void paintPreview(QPainter &painter, const QRectF &frame);
    const QImage &thumbnail();

    ClipboardEntry m_entry;
    ClipboardPanelModel &m_model;
    ClipboardStore &m_store;
    Opener *m_opener;
    std::function<QDateTime()> m_now;
    QPoint m_pressedAt;
    mutable double m_titleWidth = -1;
    mutable QString m_title;
    // Shaping the title is most of what a row costs, and the layout asks for the height at the
    // same few widths on every pass: each is shaped once.
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable double m_layoutWidth = -1;
    mutable int m_layoutLines = 0;
    mutable QHash<int, int> m_heights;
    bool m_thumbnailRead = false;
    QFutureWatcher<QImage> m_thumbnailWork;
    QImage m_thumbnail;
};
