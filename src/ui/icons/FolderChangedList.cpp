/*
 * Shows changed folders as painted rows instead of one widget per row, so "Reset" is a drawing
 * that has to be hit-tested. The delegate, partRect and partAt take their geometry from partsOf,
 * which keeps what is seen and what is clicked in agreement. A click on "Reset", the Delete key
 * and a row action meet in doRowAction, which emits resetRequested and leaves the list's values as
 * they are; the receiver does the reset.
 */
#include "ui/icons/FolderChangedList.h"

#include "model/common/DisplayText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

QFont nameFont()
{
    return Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard);
}

QFont resetFont()
{
    return Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard);
}

// The size of "Reset" as a flat push button shows it.
QSize resetSize()
{
    // Measured once from a throwaway button and then kept. The first call must come after the
    // QApplication exists, since a widget cannot be made before it.
    static const QSize size = [] {
        QPushButton button(u"Reset"_s);
        button.setFlat(true);
        button.setFont(resetFont());
        return button.sizeHint();
    }();
    return size;
}

int rowHeight()
{
    // The taller of the two decides, so neither is cut: a button of 18 and a text of 15 give 18,
    // and sizeHint adds the gap of 2 for 20.
    return std::max(resetSize().height(), QFontMetrics(nameFont()).height());
}

struct RowParts
{
    QRect name;
    QRect reset;
};

// The button at the row's end, the name taking the rest.
RowParts partsOf(const QRect &row)
{
    const QSize button = resetSize();
    // QRect::right() is left + width - 1, so 1 is added back to end the button flush with the row.
    // In a row 200 wide starting at 0, a button of 40 starts at 199 + 1 - 40 = 160, and the name
    // gets 160 - 6 = 154.
    const QRect reset(row.right() + 1 - button.width(), row.top() + (row.height() - button.height()) / 2,
                      button.width(), button.height());
    // In a row narrower than the button and the spacing the difference turns negative; it is held
    // at 0, which gives an empty name that no point can hit.
    return { QRect(row.left(), row.top(),
                   std::max(0, reset.left() - FolderChangedList::partSpacing - row.left()), row.height()),
             reset };
}

QString folderName(const CustomizedFolder &record)
{
    // Works on the path's text without asking the disk, so a folder that no longer exists still
    // has its name. A path ending in a slash would give an empty one.
    return QFileInfo(record.path).fileName();
}

// Draws a row as its label and flat button show: the name on one line, cut at its end, in the
// sidebar's text colour; "Reset" centred in its button, muted, faded while pressed.
class ChangedFolderDelegate : public QStyledItemDelegate
{
public:
    explicit ChangedFolderDelegate(FolderChangedList &list)
        : QStyledItemDelegate(&list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // No width is asked for, so long names do not widen the row; they are cut when painted.
        // The gap is part of the height here and is taken off the bottom again in paint, so both
        // must use the same constant.
        return { 0, rowHeight() + FolderChangedList::rowGap };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect frame = option.rect.adjusted(0, 0, 0, -FolderChangedList::rowGap);
        const RowParts parts = partsOf(frame);
        const ColorScheme scheme = Theme::scheme(m_list.palette());
        // The view hands the same painter to one row after another, so font, pen, brush and
        // antialiasing are put back at the end.
        painter->save();
        const QFont name = nameFont();
        painter->setFont(name);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->drawText(
            parts.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(name).elidedText(index.data().toString(), Qt::ElideRight, parts.name.width()));
        QColor ink = Theme::controlInk(m_list, ThemeColor::muted().resolve(scheme));
        if (m_list.isPressed(index.row(), FolderChangedList::reset)) {
            // Multiplied rather than set, so ink that is already translucent fades further: 0.5
            // becomes 0.3.
            ink.setAlphaF(ink.alphaF() * 0.6);
        }
        painter->setFont(resetFont());
        painter->setPen(ink);
        painter->drawText(parts.reset, Qt::AlignCenter | Qt::TextSingleLine, u"Reset"_s);
        if (option.state & QStyle::State_HasFocus) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(ThemeColor::electric().resolve(scheme), 1.5));
            painter->setBrush(Qt::NoBrush);
            // Half the pen's width of 1.5 is 0.75, so the inset keeps the whole stroke inside the
            // row instead of spilling into its neighbour.
            painter->drawRoundedRect(QRectF(frame).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
        painter->restore();
    }

private:
    FolderChangedList &m_list;
};

} // namespace

const QString FolderChangedList::resetAction = u"Reset"_s;

QVariant ChangedFolders::data(const QModelIndex &index, int role) const
{
    const CustomizedFolder *record = valueAt(index);
    if (!record) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return DisplayText::clipped(folderName(*record));
    }
    if (role == Qt::AccessibleTextRole) {
        // A screen reader gets the whole name, not the clipped one.
        return folderName(*record);
    }
    return {};
}

FolderChangedList::FolderChangedList(int limit, QWidget *parent)
    : RowList(limit, rowGap, parent)
    , m_folders(new ChangedFolders(this))
{
    // A view does not own its delegate; the delegate makes the list its parent and is deleted with
    // it.
    setItemDelegate(new ChangedFolderDelegate(*this));
    setModel(m_folders);
    setAccessibleName(u"Changed folders"_s);
    // Both the viewport and the list would paint a background, so both are turned off to let what
    // lies behind show through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

QRect FolderChangedList::partRect(int row, Part part) const
{
    const QRect frame = rowRect(row);
    // Without this check partsOf would still return a full-sized button for an empty row.
    if (frame.isEmpty()) {
        return {};
    }
    const RowParts parts = partsOf(frame);
    return part == name ? parts.name : parts.reset;
}

QStringList FolderChangedList::rowActions(int) const
{
    return { resetAction };
}

void FolderChangedList::doRowAction(int row, const QString &action)
{
    // The row is checked because it comes from outside and may no longer exist; at() requires a
    // valid position.
    if (action == resetAction && row >= 0 && row < rowCount()) {
        Q_EMIT resetRequested(m_folders->values().at(row));
    }
}

int FolderChangedList::partAt(int row, const QPoint &point) const
{
    // The point is relative to the row, so the parts are laid out from the origin, unlike in
    // partRect. With the name 154 wide and the button at 160, an x of 157 hits neither and gives
    // noPart.
    const RowParts parts = partsOf(QRect(QPoint(), rowRect(row).size()));
    if (parts.reset.contains(point)) {
        return reset;
    }
    return parts.name.contains(point) ? name : noPart;
}

void FolderChangedList::partClicked(int row, int part)
{
    if (part == reset) {
        doRowAction(row, resetAction);
    }
}

Qt::CursorShape FolderChangedList::cursorOver(int, int part) const
{
    return part == reset ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

void FolderChangedList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    // With no current row the index is invalid and its row is -1. Delete with Shift or another
    // modifier goes on to the base class.
    if (row >= 0 && event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        doRowAction(row, resetAction);
        return;
    }
    RowList::keyPressEvent(event);
}
