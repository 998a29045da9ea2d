#include "ui/windows/WindowRowStack.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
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
    // Measured again once shown: polishing it may change its size.
    m_changed.append(row);
    // A row lays itself out again when something in it changed its size.
    row->installEventFilter(this);
    m_height = top + height;
    m_hintWidth = std::max(m_hintWidth, row->sizeHint().width());
    m_minimumWidth = std::max(m_minimumWidth, row->minimumSizeHint().width());
    updateGeometry();
}

void WindowRowStack::clear()
{
    for (QWidget *row : std::as_const(m_rows)) {
        row->removeEventFilter(this);
    }
    m_rows.clear();
    m_changed.clear();
    m_height = 0;
    m_hintWidth = 0;
    m_minimumWidth = 0;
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
    return { m_minimumWidth, 0 };
}

bool WindowRowStack::event(QEvent *event)
{
    // A row changed its size after it was placed.
    if (event->type() == QEvent::LayoutRequest) {
        placeChanged();
    }
    return QWidget::event(event);
}

bool WindowRowStack::eventFilter(QObject *watched, QEvent *event)
{
    // The row's own layout has seen the request first; a row laid out again may need another
    // height, also when its layout had nothing to ask of this stack.
    if (event->type() == QEvent::LayoutRequest && !m_changed.contains(watched)) {
        m_changed.append(static_cast<QWidget *>(watched));
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return QWidget::eventFilter(watched, event);
}

void WindowRowStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        placeAll();
    }
}

void WindowRowStack::placeChanged()
{
    // The earliest row whose height changed: the rows above it stay where they are.
    qsizetype first = m_rows.size();
    QHash<QWidget *, int> heights;
    for (QWidget *row : std::as_const(m_changed)) {
        // Rows come into view at the end.
        const qsizetype index = m_rows.lastIndexOf(row);
        if (index < 0) {
            continue;
        }
        const int height = rowHeight(*row, width());
        m_hintWidth = std::max(m_hintWidth, row->sizeHint().width());
        m_minimumWidth = std::max(m_minimumWidth, row->minimumSizeHint().width());
        if (row->height() != height || row->width() != width()) {
            heights.insert(row, height);
            first = std::min(first, index);
        }
    }
    m_changed.clear();
    if (first == m_rows.size()) {
        return;
    }
    const int oldHeight = m_height;
    int top = first == 0 ? 0 : m_rows.at(first - 1)->geometry().bottom() + 1 + m_spacing;
    for (qsizetype index = first; index < m_rows.size(); ++index) {
        QWidget *row = m_rows.at(index);
        const QRect place(0, top, width(), heights.value(row, row->height()));
        if (row->geometry() != place) {
            row->setGeometry(place);
        }
        top = place.bottom() + 1 + m_spacing;
    }
    m_height = top - m_spacing;
    if (m_height != oldHeight) {
        updateGeometry();
    }
}

void WindowRowStack::placeAll()
{
    m_changed.clear();
    const int oldHeight = m_height;
    int top = 0;
    m_hintWidth = 0;
    m_minimumWidth = 0;
    for (QWidget *row : std::as_const(m_rows)) {
        const QRect place(0, top, width(), rowHeight(*row, width()));
        // Setting the same place again would still lay the row out.
        if (row->geometry() != place) {
            row->setGeometry(place);
        }
        top = place.bottom() + 1 + m_spacing;
        m_hintWidth = std::max(m_hintWidth, row->sizeHint().width());
        m_minimumWidth = std::max(m_minimumWidth, row->minimumSizeHint().width());
    }
    m_height = m_rows.isEmpty() ? 0 : top - m_spacing;
    if (m_height != oldHeight) {
        updateGeometry();
    }
}
