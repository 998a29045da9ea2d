/*
 * Lets a layout work with the cell while the widget is larger: sizes reported to the layout lose
 * the margin, and the geometry it sets gains it.
 */
#include "ui/settings/OutsetItem.h"

#include <QBoxLayout>
#include <QWidget>
#include <algorithm>

OutsetItem::OutsetItem(QWidget *widget, int margin)
    : QWidgetItem(widget)
    , m_margins(margin, margin, margin, margin)
{
}

void OutsetItem::insert(QBoxLayout &layout, int index, QWidget *widget, int margin)
{
    layout.insertWidget(index, widget);
    // Read back because insertWidget() takes a negative index to append. takeAt() gives up only
    // the item, so the widget stays.
    const int at = layout.indexOf(widget);
    delete layout.takeAt(at);
    layout.insertItem(at, new OutsetItem(widget, margin));
}

QSize OutsetItem::sizeHint() const
{
    return QWidgetItem::sizeHint().shrunkBy(m_margins).expandedTo(QSize(0, 0));
}

QSize OutsetItem::minimumSize() const
{
    return QWidgetItem::minimumSize().shrunkBy(m_margins).expandedTo(QSize(0, 0));
}

int OutsetItem::heightForWidth(int width) const
{
    // With margin 2, width 100 is asked as 104, and height 30 comes back as 26; -1 passes through.
    const int height = QWidgetItem::heightForWidth(width + m_margins.left() + m_margins.right());
    return height < 0 ? height : std::max(0, height - m_margins.top() - m_margins.bottom());
}

void OutsetItem::setGeometry(const QRect &rect)
{
    // Set directly: the base would hold the widget to the cell's largest size.
    if (!isEmpty()) {
        widget()->setGeometry(rect.marginsAdded(m_margins));
    }
}

QRect OutsetItem::geometry() const
{
    return QWidgetItem::geometry().marginsRemoved(m_margins);
}
