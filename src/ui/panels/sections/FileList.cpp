/*
 * Draws a list of files and turns clicks, keys, drags and screen reader actions into the signals
 * opened, revealed and removed. partsOf() is the one source of a row's geometry: the delegate
 * paints by it, and tooltips and hit testing read it, so what is seen and what is clicked agree.
 * Clicks and keys end in doRowAction(), which looks up the row's URL and emits the signal.
 * Previews are made while painting, cached by URL and shared with the drag picture; they are
 * pruned when the model resets or when too many have been made.
 */
#include "ui/panels/sections/FileList.h"

#include "model/common/DisplayText.h"
#include "ui/panels/sections/FileThumbnail.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Between the open button, the reveal button and the remove button, and between the thumbnail
// and the name.
constexpr int partSpacing = Theme::defaultSpacing;

double symbolSide()
{
    return SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
}

// Rounded up so the symbol fits whole, with two pixels to spare on either side.
int buttonSide()
{
    return int(std::ceil(symbolSide())) + 4;
}

// The taller of thumbnail and button decides, plus the inset above and below: at least 32 + 2 * 4
// = 40.
int rowHeight()
{
    return std::max(FileList::thumbnailSide, buttonSide()) + 2 * FileList::rowInset;
}

// Where the parts of a row stand: within its inset, the buttons at its end, the open button
// (the thumbnail and the name) taking the rest; each centred in the row's height.
struct RowParts
{
    QRect open;
    QRect thumbnail;
    QRect name;
    QRect reveal;
    QRect remove;
};

// Works from the right end inwards, so a list without remove buttons gives that room to the name.
// For a removable row 300 wide and 40 high at the origin, with buttons of 20 and a spacing of 8,
// remove starts at 276, reveal at 248, open covers 4 to 240 and the name starts at 44.
RowParts partsOf(const QRect &row, bool removable)
{
    const QRect inside
        = row.adjusted(FileList::rowInset, FileList::rowInset, -FileList::rowInset, -FileList::rowInset);
    const int side = buttonSide();
    const int top = inside.top() + (inside.height() - side) / 2;
    RowParts parts;
    // QRect::right() is the last pixel inside, so one is added to get the edge that widths are
    // counted from.
    int end = inside.right() + 1;
    if (removable) {
        parts.remove = QRect(end - side, top, side, side);
        end = parts.remove.left() - partSpacing;
    }
    parts.reveal = QRect(end - side, top, side, side);
    end = parts.reveal.left() - partSpacing;
    // Clamped at zero, since a very narrow row would otherwise give a negative width.
    parts.open = QRect(inside.left(), inside.top(), std::max(0, end - inside.left()), inside.height());
    parts.thumbnail = QRect(inside.left(), inside.top() + (inside.height() - FileList::thumbnailSide) / 2,
                            FileList::thumbnailSide, FileList::thumbnailSide);
    const int nameLeft = parts.thumbnail.right() + 1 + partSpacing;
    parts.name = QRect(nameLeft, inside.top(), std::max(0, end - nameLeft), inside.height());
    return parts;
}

} // namespace

// Draws a row as its buttons look: the preview and the name, cut in its middle to fit, dimmed
// while pressed; the two symbols, faded while pressed.
class FileRowDelegate : public QStyledItemDelegate
{
public:
    explicit FileRowDelegate(FileList &list)
        : QStyledItemDelegate(&list)
        , m_list(list)
    {
    }

    // The gap is part of the item's height and lies below the row; paint() and helpEvent() take it
    // off again before they place the parts.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return { 0, rowHeight() + FileList::rowGap };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const QRect frame = option.rect.adjusted(0, 0, 0, -FileList::rowGap);
        const RowParts parts = partsOf(frame, m_list.isRemovable());
        const ColorScheme scheme = SectionKit::scheme(m_list);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The first painting of a file creates its preview here, which may also delete previews of
        // rows out of view.
        m_list.thumbnail(row).paint(*painter, parts.thumbnail.topLeft());
        painter->setOpacity(m_list.isPressed(row, FileList::open) ? 0.5 : 1.0);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::WindowText));
        const QString name = index.data(Qt::DisplayRole).toString();
        // Cutting the middle keeps the start of the name and its extension readable.
        painter->drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(name, Qt::ElideMiddle, parts.name.width()));
        // Back to full opacity, because the symbols show a press through the alpha of their ink
        // instead.
        painter->setOpacity(1.0);
        const auto symbol = [&](const QRect &box, const QString &symbolName, FileList::Part part) {
            QColor ink = Theme::controlInk(m_list, ThemeColor::primary().resolve(scheme));
            if (m_list.isPressed(row, part)) {
                // Scales the alpha the ink already has, so a colour that is partly transparent
                // fades further and does not jump to a fixed value.
                ink.setAlphaF(ink.alphaF() * 0.6);
            }
            QRectF square(0, 0, symbolSide(), symbolSide());
            square.moveCenter(QRectF(box).center());
            SymbolCatalog::shared().draw(*painter, square, symbolName, ink);
        };
        symbol(parts.reveal, u"arrow.up.forward.square"_s, FileList::reveal);
        if (m_list.isRemovable()) {
            symbol(parts.remove, u"xmark"_s, FileList::remove);
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(ThemeColor::electric().resolve(scheme), 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(frame).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
        painter->restore();
    }

    // A tooltip request is answered here even when the pointer is over neither button: any tip
    // left from a button is hidden and the event counts as handled.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() == QEvent::ToolTip) {
            const RowParts parts
                = partsOf(option.rect.adjusted(0, 0, 0, -FileList::rowGap), m_list.isRemovable());
            if (parts.reveal.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), FileList::revealAction, view->viewport());
                return true;
            }
            if (m_list.isRemovable() && parts.remove.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), FileList::removeAction, view->viewport());
                return true;
            }
            QToolTip::hideText();
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    FileList &m_list;
};

// These texts are both the tooltips and the action names that doRowAction() compares, so
// rowActions() must offer the same strings.
const QString FileList::revealAction = u"Show in Folder"_s;
const QString FileList::removeAction = u"Remove reference from shelf"_s;

// The visible name is clipped, while a screen reader gets the whole one. An index without a value
// yields an empty QVariant.
QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    const QUrl *url = valueAt(index);
    if (!url) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText::clipped(url->fileName());
    case Qt::AccessibleTextRole:
        return url->fileName();
    case urlRole:
        return *url;
    default:
        return {};
    }
}

FileList::FileList(bool removable, int limit, QWidget *parent)
    : RowList(limit, rowGap, parent)
    , m_removable(removable)
    , m_files(new FileListModel(this))
{
    setItemDelegate(new FileRowDelegate(*this));
    setModel(m_files);
    setAccessibleName(u"Files"_s);
    // A new listing keeps the previews of the files still listed.
    connect(m_files, &QAbstractItemModel::modelReset, this, [this] {
        const QList<QUrl> &files = m_files->values();
        keepThumbnails(QSet<QUrl>(files.cbegin(), files.cend()));
    });
}

FileList::~FileList() = default;

// Gives an empty rectangle for a row that has none, and for the remove part of a list whose rows
// are not removable, as partsOf() leaves that one unset.
QRect FileList::partRect(int row, Part part) const
{
    const QRect frame = rowRect(row);
    if (frame.isEmpty()) {
        return {};
    }
    const RowParts parts = partsOf(frame, m_removable);
    switch (part) {
    case open:
        return parts.open;
    case reveal:
        return parts.reveal;
    case remove:
        return parts.remove;
    }
    return {};
}

// An empty URL stands for a row out of range, which lets callers pass a row that has since gone.
QUrl FileList::urlOf(int row) const
{
    return row >= 0 && row < m_files->rowCount() ? m_files->values().at(row) : QUrl();
}

// Cached by URL and not by row, so a preview survives a change of order. The reference holds until
// the preview is pruned or dropped; don't keep it across calls that may do either.
FileThumbnail &FileList::thumbnail(int row)
{
    const QUrl url = urlOf(row);
    if (FileThumbnail *made = m_thumbnails.value(url)) {
        return *made;
    }
    // Pruning spares the rows in view, so this is a threshold and no hard limit: if all 32
    // previews are in view, the next one makes 33.
    if (m_thumbnails.size() >= thumbnailsKept) {
        // Many made: those of the rows out of view go, and come again when their rows do.
        const QModelIndex first = indexAt(QPoint(0, 0));
        const QModelIndex last = indexAt(QPoint(0, viewport()->height() - 1));
        QSet<QUrl> shown;
        // No item at the top falls back to row 0, and none at the bottom edge, as when the rows
        // end above it, to the last row.
        for (int at = first.isValid() ? first.row() : 0, end = last.isValid() ? last.row() : rowCount() - 1;
             at <= end; ++at) {
            shown.insert(urlOf(at));
        }
        keepThumbnails(shown);
    }
    auto *made = new FileThumbnail(url, thumbnailSide, this);
    m_thumbnails.insert(url, made);
    // The row is looked up when the answer comes, since the listing may have changed meanwhile; a
    // file no longer listed repaints nothing.
    connect(made, &FileThumbnail::answered, this, [this, made] {
        const qsizetype row = m_files->values().indexOf(made->url());
        if (row >= 0) {
            viewport()->update(rowRect(int(row)));
        }
    });
    // Comes after the connection, so an answer given during this call would still be heard.
    made->setShown(true);
    return *made;
}

// erase() returns the next entry, so the iterator is advanced by hand only for previews that stay.
// The preview is deleted first, while the iterator still points at it.
void FileList::keepThumbnails(const QSet<QUrl> &kept)
{
    for (auto made = m_thumbnails.begin(); made != m_thumbnails.end();) {
        if (kept.contains(made.key())) {
            ++made;
        } else {
            delete made.value();
            made = m_thumbnails.erase(made);
        }
    }
}

void FileList::dropThumbnails()
{
    qDeleteAll(m_thumbnails);
    m_thumbnails.clear();
}

QString FileList::rowName(int row) const
{
    return urlOf(row).fileName();
}

QStringList FileList::rowActions(int) const
{
    QStringList actions { QAccessibleActionInterface::pressAction(), revealAction };
    if (m_removable) {
        actions.append(removeAction);
    }
    return actions;
}

// The common path for clicks, keys and accessibility actions. A row without a URL is ignored, and
// removal is checked again here, so a list that is not removable never emits removed().
void FileList::doRowAction(int row, const QString &action)
{
    const QUrl url = urlOf(row);
    if (url.isEmpty()) {
        return;
    }
    if (action == QAccessibleActionInterface::pressAction()) {
        Q_EMIT opened(url);
    } else if (action == revealAction) {
        Q_EMIT revealed(url);
    } else if (action == removeAction && m_removable) {
        Q_EMIT removed(url);
    }
}

// The point is relative to the row's own corner, so the row's rectangle is moved to the origin
// before it is split. Insets and the spaces between parts belong to no part.
int FileList::partAt(int row, const QPoint &point) const
{
    const RowParts parts = partsOf(QRect(QPoint(), rowRect(row).size()), m_removable);
    if (parts.open.contains(point)) {
        return open;
    }
    if (parts.reveal.contains(point)) {
        return reveal;
    }
    if (m_removable && parts.remove.contains(point)) {
        return remove;
    }
    return noPart;
}

// Whatever is neither open nor reveal is taken as remove, so noPart must not be passed in.
void FileList::partClicked(int row, int part)
{
    doRowAction(row,
                part == open         ? QAccessibleActionInterface::pressAction()
                    : part == reveal ? revealAction
                                     : removeAction);
}

// Returns false for the buttons, from which no drag starts, and true once a drag has run, whether
// or not it was dropped anywhere.
bool FileList::dragPart(int row, int part)
{
    if (part != open) {
        return false;
    }
    auto *carried = new QMimeData;
    carried->setUrls({ urlOf(row) });
    // Sized in device pixels to stay sharp: at a ratio of 2 the pixmap is 64 by 64 and still shows
    // as 32 by 32.
    QPixmap picture(QSize(thumbnailSide, thumbnailSide) * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    thumbnail(row).paint(painter, QPointF());
    // Painting must end before the pixmap is handed to the drag.
    painter.end();
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt deletes the drag object itself after exec().
    drag->setMimeData(carried);
    drag->setPixmap(picture);
    // Blocks until the drag ends. Copy is the one action offered, so a target is not invited to
    // move the file away.
    drag->exec(Qt::CopyAction);
    return true;
}

Qt::CursorShape FileList::cursorOver(int, int part) const
{
    return part == noPart ? Qt::ArrowCursor : Qt::PointingHandCursor;
}

// Without a current row, or with a modifier held, the key goes on to RowList, as does Delete when
// rows are not removable.
void FileList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    if (row >= 0 && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            doRowAction(row, QAccessibleActionInterface::pressAction());
            return;
        case Qt::Key_Delete:
            if (m_removable) {
                doRowAction(row, removeAction);
                return;
            }
            break;
        default:
            break;
        }
    }
    RowList::keyPressEvent(event);
}
