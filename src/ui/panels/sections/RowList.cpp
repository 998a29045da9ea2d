#include "ui/panels/sections/RowList.h"

#include "ui/panels/sections/RowListAccessible.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// The list's scroll bar: the gap after the last row is not part of the list, so the range the view
// sets is trimmed by it, before anyone hears of it. Told untrimmed first, the bar would show for
// the gap, narrow the rows, be hidden again by the trim, widen them, and so on.
class TrimmedScrollBar : public QScrollBar
{
public:
    TrimmedScrollBar(int gap, QWidget *parent)
        : QScrollBar(Qt::Vertical, parent)
        , m_gap(gap)
    {
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderRangeChange && !m_trimming && maximum() > minimum()) {
            m_trimming = true;
            setMaximum(std::max(minimum(), maximum() - m_gap));
            m_trimming = false;
        }
        QScrollBar::sliderChange(change);
    }

private:
    int m_gap;
    bool m_trimming = false;
};

} // namespace

RowList::RowList(int limit, int gap, QWidget *parent)
    : QListView(parent)
    , m_limit(limit)
    , m_gap(gap)
{
    RowListAccessible::install();
    setFrameShape(QFrame::NoFrame);
    // Every row as tall as the first: the list is laid out without asking each row its size.
    setUniformItemSizes(true);
    setSpacing(0);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new TrimmedScrollBar(gap, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

int RowList::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

void RowList::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model()) {
        old->disconnect(this);
    }
    QListView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &RowList::rowsChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RowList::rowsChanged);
        connect(model, &QAbstractItemModel::rowsMoved, this, &RowList::rowsChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &RowList::rowsChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &RowList::rowsChanged);
    }
    rowsChanged();
}

void RowList::rowsChanged()
{
    release();
    updateGeometry();
    // A screen reader asks for the rows again.
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
}

QSize RowList::sizeHint() const
{
    const int rows = rowCount();
    qint64 height = 0;
    if (rows > 0 && uniformItemSizes()) {
        const qint64 pitch = sizeHintForIndex(model()->index(0, 0, rootIndex())).height();
        height = std::min<qint64>(m_limit, rows * pitch - m_gap);
    } else {
        // Only the rows that fill the limit are asked.
        for (int row = 0; row < rows && height < m_limit + m_gap; ++row) {
            height += sizeHintForIndex(model()->index(row, 0, rootIndex())).height();
        }
        height = std::min<qint64>(m_limit, std::max<qint64>(0, height - m_gap));
    }
    return { 0, int(height) + 2 * frameWidth() };
}

QSize RowList::minimumSizeHint() const
{
    return sizeHint();
}

QRect RowList::rowRect(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return visualRect(model()->index(row, 0, rootIndex())).adjusted(0, 0, 0, -m_gap);
}

int RowList::rowAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !rowRect(index.row()).contains(point)) {
        return -1;
    }
    return index.row();
}

bool RowList::isPressed(int row, int part) const
{
    return part != noPart && row == m_pressedRow && part == m_pressedPart;
}

QString RowList::rowName(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const QModelIndex index = model()->index(row, 0, rootIndex());
    const QString accessible = index.data(Qt::AccessibleTextRole).toString();
    return accessible.isEmpty() ? index.data(Qt::DisplayRole).toString() : accessible;
}

QString RowList::rowDescription(int) const
{
    return {};
}

QAccessible::Role RowList::rowRole() const
{
    return QAccessible::ListItem;
}

void RowList::addRowState(int, QAccessible::State &) const { }

QStringList RowList::rowActions(int) const
{
    return {};
}

void RowList::doRowAction(int, const QString &) { }

int RowList::partAt(int, const QPoint &) const
{
    return noPart;
}

void RowList::partPressed(int, int, const QPoint &) { }

void RowList::partClicked(int, int) { }

bool RowList::dragPart(int, int)
{
    return false;
}

Qt::CursorShape RowList::cursorOver(int, int) const
{
    return Qt::ArrowCursor;
}

void RowList::release()
{
    if (m_pressedRow >= 0) {
        viewport()->update(rowRect(m_pressedRow));
    }
    m_pressedRow = -1;
    m_pressedPart = noPart;
}

void RowList::paintEvent(QPaintEvent *event)
{
    // Rows changed since the last layout are placed first, not drawn where they were.
    executeDelayedItemsLayout();
    QListView::paintEvent(event);
}

void RowList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Rows of their own heights wrap their text at the list's width: measured before the list had
    // its width, the height asked for was that of other lines.
    if (!uniformItemSizes() && event->size().width() != event->oldSize().width()) {
        updateGeometry();
    }
}

void RowList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    release();
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at);
    if (row < 0) {
        return;
    }
    // The keyboard goes on from the row clicked.
    setCurrentIndex(model()->index(row, 0, rootIndex()));
    const QPoint inRow = at - rowRect(row).topLeft();
    const int part = partAt(row, inRow);
    if (part == noPart) {
        return;
    }
    m_pressedRow = row;
    m_pressedPart = part;
    m_pressedAt = at;
    viewport()->update(rowRect(row));
    partPressed(row, part, inRow);
}

void RowList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is a click of its own, as on a button.
    mousePressEvent(event);
}

void RowList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_pressedRow >= 0 && (event->buttons() & Qt::LeftButton)
        && (at - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_pressedRow;
        const int part = m_pressedPart;
        // A drag is not a click.
        release();
        if (dragPart(row, part)) {
            return;
        }
    }
    const int row = rowAt(at);
    const int part = row >= 0 ? partAt(row, at - rowRect(row).topLeft()) : noPart;
    viewport()->setCursor(row >= 0 ? cursorOver(row, part) : Qt::ArrowCursor);
}

void RowList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const int row = m_pressedRow;
    const int part = m_pressedPart;
    release();
    // Like a button: the click counts only when released over the part it began on.
    const QPoint at = event->position().toPoint();
    if (row >= 0 && rowAt(at) == row && partAt(row, at - rowRect(row).topLeft()) == part) {
        partClicked(row, part);
    }
}

bool RowList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        viewport()->unsetCursor();
    }
    return QListView::viewportEvent(event);
}
