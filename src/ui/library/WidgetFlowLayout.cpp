/*
 * Arranges widgets in lines that wrap at the given width. All the arithmetic sits in the static
 * positions(); measure() feeds it the sizes of the items that are not hidden, and the size hint,
 * the height for a width and the actual placing all go through measure(). What the layout asks for
 * and what it then places therefore follow the same rule. Nothing is cached, so a changed item
 * needs no bookkeeping here.
 */
#include "ui/library/WidgetFlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

WidgetFlowLayout::Positions WidgetFlowLayout::positions(const QList<QSizeF> &items, double width,
                                                        double horizontalSpacing, double verticalSpacing)
{
    Positions result;
    result.points.reserve(items.size());
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    for (const QSizeF &item : items) {
        // With a width of 100, a spacing of 10 and three items 45 wide, the second starts at 55
        // and ends at exactly 100, so it stays. The third would start at 110 and wraps. The
        // spacing added after a line's last item never counts against the width by itself. Without
        // the test for x > 0, an item too wide for the line would leave an empty line above it.
        if (x > 0 && x + item.width() > width) {
            y += lineHeight + verticalSpacing;
            x = 0;
            lineHeight = 0;
        }
        result.points.append(QPointF(x, y));
        x += item.width() + horizontalSpacing;
        lineHeight = std::max(lineHeight, item.height());
    }
    // y moves only on a wrap, so the last line's height is added here. With no items the height is
    // 0 and the width still the given one.
    result.size = QSizeF(width, y + lineHeight);
    return result;
}

WidgetFlowLayout::WidgetFlowLayout(double horizontalSpacing, double verticalSpacing, QWidget *parent)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WidgetFlowLayout::~WidgetFlowLayout()
{
    // The layout owns its items but not the widgets inside them, which belong to their parent
    // widget.
    qDeleteAll(m_items);
}

void WidgetFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int WidgetFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *WidgetFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// The item passes to the caller, who must delete it. Null for an index out of range is what ends a
// loop that takes item 0 until none is left.
QLayoutItem *WidgetFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

WidgetFlowLayout::Positions WidgetFlowLayout::measure(double width) const
{
    QList<QSizeF> sizes;
    sizes.reserve(m_items.size());
    for (const QLayoutItem *item : m_items) {
        // Hidden widgets take no place.
        if (!item->isEmpty()) {
            sizes.append(QSizeF(item->sizeHint()));
        }
    }
    return positions(sizes, width, m_horizontalSpacing, m_verticalSpacing);
}

QSize WidgetFlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // positions() hands back the width it was given, so the hint is always 588 wide plus the
    // margins, and only the height depends on the items. Sizes are rounded up so that no fraction
    // of a card is cut off.
    const QSizeF size = measure(unspecifiedWidth).size;
    return QSize(int(std::ceil(size.width())) + margins.left() + margins.right(),
                 int(std::ceil(size.height())) + margins.top() + margins.bottom());
}

QSize WidgetFlowLayout::minimumSize() const
{
    // Narrower than any card is fine: the card then stands alone on its line.
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

bool WidgetFlowLayout::hasHeightForWidth() const
{
    return true;
}

int WidgetFlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Margins wider than the whole width would make this negative. At 0, each item with a width of
    // its own gets its own line.
    const double inner = std::max(0, width - margins.left() - margins.right());
    return int(std::ceil(measure(inner).size.height())) + margins.top() + margins.bottom();
}

Qt::Orientations WidgetFlowLayout::expandingDirections() const
{
    return {};
}

void WidgetFlowLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that geometry() returns;
    // WidgetLibraryView::showPreviewsNearView compares it with the grid to see whether the cards
    // are placed.
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const Positions placed = measure(inner.width());
    // Counts points, not items: measure() made no point for a hidden item. The test for empty
    // items must stay the same in both places, or the cards after a hidden one would take each
    // other's places.
    qsizetype next = 0;
    for (QLayoutItem *item : std::as_const(m_items)) {
        if (item->isEmpty()) {
            continue;
        }
        const QPointF point = placed.points.at(next++);
        item->setGeometry(
            QRect(inner.topLeft() + QPoint(int(std::lround(point.x())), int(std::lround(point.y()))),
                  item->sizeHint()));
    }
}
