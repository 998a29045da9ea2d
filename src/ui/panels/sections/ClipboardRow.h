#pragma once

#include "services/clipboard/ClipboardEntry.h"

#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>

class ClipboardList;
class ClipboardStore;
class QMimeData;

// One remembered copy as the clipboard panel draws it: a preview, the title in at most two lines,
// the time it was copied and the favourite's star, on a rounded card. A row lays out only what it
// shows: its height asks whether the title takes one line or two, and the title is shortened to
// two lines only when the row is drawn. Main thread only, but for thumbnailOf.
class ClipboardRow : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr double padding = 12;
    static constexpr double spacing = 12;
    static constexpr double cornerRadius = 10;
    static constexpr double previewSide = 34;
    static constexpr double previewRadius = 6;

    explicit ClipboardRow(ClipboardList &list);
    ~ClipboardRow() override;

    // What the row shows as its title: "Image", a file's name, or the text with its line breaks
    // as spaces.
    static QString title(const ClipboardEntry &entry);
    // The text cut in its middle, at character boundaries and marked by an ellipsis, so that it
    // takes at most two lines of `width` in the font; the text itself when it fits. Lays out no
    // more of the text than about four lines hold.
    static QString shortened(const QString &text, const QFont &font, double width);
    // What a drag of the entry carries: the file, the picture's PNG or the text; nothing when
    // the file or picture is gone.
    static std::unique_ptr<QMimeData> dragContents(const ClipboardEntry &entry, const ClipboardStore &store);
    // The picture at `path`, a file of the history, read within the history's picture limit and
    // scaled to cover a square of `side` pixels; null when it cannot be shown. Any thread.
    static QImage thumbnailOf(const QString &path, int side);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Forgets what was worked out for the rows: their entries changed.
    void forget();

private:
    // What a row worked out for its title at a width, kept while its entry stays.
    struct Title
    {
        double width = -1;
        int lines = 0;
        std::shared_ptr<QTextLayout> layout;
    };

    static double textWidth(const ClipboardEntry &entry, int width);
    // The title's lines at the width: 1 or 2.
    int lines(const ClipboardEntry &entry, double width) const;
    const Title &laidOut(const ClipboardEntry &entry, double width) const;
    void paintPreview(QPainter &painter, const QRectF &frame, const ClipboardEntry &entry) const;

    ClipboardList &m_list;
    // By entry id.
    mutable QHash<QUuid, QHash<int, int>> m_lines;
    mutable QHash<QUuid, Title> m_titles;
};
