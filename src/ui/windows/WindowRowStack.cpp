#include "ui/windows/WindowRowStack.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

WindowRowStack::WindowRowStack(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WindowRowStack::rowHeight(const QWidget &row, int width)
{
    return row.hasHeightForWidth() ? row.heightForWidth(width) : row.sizeHint().height();
}

void WindowRowStack::append(QWidget *row)
{
    const int top = m_rows.isEmpty() ? 0 : m_height + m_spacing;
    const int height = rowHeight(*row, width());
    row->setGeometry(0, top, width(), height);
    m_rows.append(row);
    m_height = top + height;
    m_hintWidth = std::max(m_hintWidth, row->sizeHint().width());
    updateGeometry();
}

void WindowRowStack::clear()
{
    m_rows.clear();
    m_height = 0;
    m_hintWidth = 0;
    updateGeometry();
}

int WindowRowStack::heightForWidth(int width) const
{
    if (width == this->width()) {
        return m_height;
    }
    int height = 0;
    for (const QWidget *row : m_rows) {
        height += rowHeight(*row, width);
    }
    return height + int(std::max<qsizetype>(m_rows.size() - 1, 0)) * m_spacing;
}

QSize WindowRowStack::sizeHint() const
{
    // As tall as at the width it has: the scroll area asks for the height at its own width.
    return { m_hintWidth, m_height };
}

QSize WindowRowStack::minimumSizeHint() const
{
    int width = 0;
    for (const QWidget *row : m_rows) {
        width = std::max(width, row->minimumSizeHint().width());
    }
    return { width, 0 };
}

bool WindowRowStack::event(QEvent *event)
{
    // A row changed its size after it was placed.
    if (event->type() == QEvent::LayoutRequest) {
        placeAll();
    }
    return QWidget::event(event);
}

void WindowRowStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        placeAll();
    }
}

void WindowRowStack::placeAll()
{
    const int oldHeight = m_height;
    int top = 0;
    m_hintWidth = 0;
    for (QWidget *row : std::as_const(m_rows)) {
        const QRect place(0, top, width(), rowHeight(*row, width()));
        // Setting the same place again would still lay the row out.
        if (row->geometry() != place) {
            row->setGeometry(place);
        }
        top = place.bottom() + 1 + m_spacing;
        m_hintWidth = std::max(m_hintWidth, row->sizeHint().width());
    }
    m_height = m_rows.isEmpty() ? 0 : top - m_spacing;
    if (m_height != oldHeight) {
        updateGeometry();
    }
}
