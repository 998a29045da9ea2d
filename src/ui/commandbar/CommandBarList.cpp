#include "ui/commandbar/CommandBarList.h"

#include "ui/commandbar/CommandBarRow.h"
#include "ui/theme/ThemeColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

CommandBarList::CommandBarList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    // The bar's surface shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Results"));
    verticalScrollBar()->setSingleStep(int(CommandBarRow::height + rowSpacing));
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, &CommandBarList::frame);
}

CommandBarList::~CommandBarList() = default;

int CommandBarList::contentHeight(qsizetype rows)
{
    if (rows <= 0) {
        return 0;
    }
    return int(std::ceil(double(rows) * (CommandBarRow::height + rowSpacing) - rowSpacing + 2 * padding));
}

int CommandBarList::heightFor(qsizetype rows)
{
    return std::min(contentHeight(rows), maximumHeight);
}

QRectF CommandBarList::rowRect(qsizetype row, double width)
{
    return QRectF(padding, padding + double(row) * (CommandBarRow::height + rowSpacing), width - 2 * padding,
                  CommandBarRow::height);
}

void CommandBarList::setRows(const QList<CommandItem> &rows, int selection)
{
    const bool moved = selection != m_selection;
    m_rows = rows;
    m_selection = selection;
    updateRange();
    if (moved && selection >= 0 && selection < m_rows.size()) {
        scrollToRow(selection);
    }
    viewport()->update();
}

int CommandBarList::rowAt(const QPoint &point) const
{
    const double y = point.y() + verticalScrollBar()->value();
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        // A row takes clicks over its whole width, its empty parts included.
        const QRectF rect = rowRect(row, viewport()->width());
        if (y >= rect.top() && y < rect.bottom()) {
            return int(row);
        }
    }
    return -1;
}

int CommandBarList::targetOffset() const
{
    return m_frames.isActive() ? int(std::lround(m_spring.target)) : verticalScrollBar()->value();
}

void CommandBarList::updateRange()
{
    const int content = contentHeight(m_rows.size());
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

void CommandBarList::scrollToRow(int row)
{
    QScrollBar *bar = verticalScrollBar();
    const double bottom = rowRect(row, viewport()->width()).bottom();
    const double target = std::clamp(bottom - viewport()->height(), 0.0, double(bar->maximum()));
    if (m_reduceMotion || !isVisible()) {
        m_frames.stop();
        bar->setValue(int(std::lround(target)));
        return;
    }
    if (!m_frames.isActive()) {
        // From wherever the list stands now, the pointer's scrolling included.
        m_spring = RevealSpring { double(bar->value()), 0, target };
        m_frameClock.start();
        m_frames.start();
    }
    m_spring.target = target;
}

void CommandBarList::frame()
{
    const double dt = double(m_frameClock.restart()) / 1000;
    const bool moving = m_spring.step(dt, scrollMotion.response, scrollMotion.damping);
    verticalScrollBar()->setValue(int(std::lround(m_spring.value)));
    if (!moving) {
        m_frames.stop();
    }
}

void CommandBarList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    const double offset = verticalScrollBar()->value();
    const double width = viewport()->width();
    const double height = viewport()->height();
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const QRectF rect = rowRect(row, width).translated(0, -offset);
        if (rect.bottom() < 0) {
            continue;
        }
        if (rect.top() > height) {
            break;
        }
        CommandBarRow::paint(painter, rect, m_rows.at(row), row == m_selection, scheme);
    }
}

void CommandBarList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (const int row = rowAt(event->position().toPoint()); row >= 0) {
        Q_EMIT clicked(row);
    }
}

void CommandBarList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
}

void CommandBarList::scrollContentsBy(int, int)
{
    viewport()->update();
}
