/*
 * Paints the result rows straight onto the viewport of a scroll area, without a widget for each.
 * The hidden vertical scroll bar holds the offset: painting, hit testing and the indicator read
 * it, while the wheel and the spring move it. setRows() stores the rows, renews the range and only
 * then scrolls, because the target is limited by that range. A smooth scroll goes from
 * scrollToRow() through scheduleFrame() to frame(), which steps the spring and asks for another
 * frame until the motion ends.
 */
#include "ui/commandbar/CommandBarList.h"

#include "platform/Clock.h"
#include "platform/painting/DevicePixels.h"
#include "ui/commandbar/CommandBarRow.h"
#include "ui/commandbar/StretchedImage.h"
#include "ui/theme/ThemeColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

CommandBarList::CommandBarList(Clock &clock, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_clock(clock)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar keeps the range and takes the wheel; the indicator is drawn with the rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on a row thus leaves the keyboard where it was.
    setFocusPolicy(Qt::NoFocus);
    // The bar's surface shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Results"));
    // One step is a row and its gap, 44 + 2 = 46.
    verticalScrollBar()->setSingleStep(int(CommandBarRow::height + rowSpacing));
}

CommandBarList::~CommandBarList() = default;

int CommandBarList::contentHeight(qsizetype rows)
{
    if (rows <= 0) {
        return 0;
    }
    // The last row has no gap after it: 3 rows make 3 * 46 - 2 + 12 = 148.
    return int(std::ceil(double(rows) * (CommandBarRow::height + rowSpacing) - rowSpacing + 2 * padding));
}

int CommandBarList::heightFor(qsizetype rows)
{
    // Seven rows need 332 and fit; eight need 378, so the list stays at 360 and scrolls.
    return std::min(contentHeight(rows), maximumHeight);
}

QRectF CommandBarList::rowRect(qsizetype row, double width)
{
    return QRectF(padding, padding + double(row) * (CommandBarRow::height + rowSpacing), width - 2 * padding,
                  CommandBarRow::height);
}

void CommandBarList::setRows(const QList<CommandItem> &rows, int selection)
{
    // Compared before m_selection is overwritten, or no move would ever be seen.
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
    // From here y is in the content's coordinates, as rowRect() is. At offset 46 a point at 50
    // becomes 96, just past row 1, which covers 52 up to but not including 96; it falls in the gap
    // and gives -1.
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
    // During a motion the bar still stands somewhere on the way, so the spring's target is the
    // answer.
    return m_scrolling ? int(std::lround(m_spring.target)) : verticalScrollBar()->value();
}

void CommandBarList::updateRange()
{
    const int content = contentHeight(m_rows.size());
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Eight rows in a view of 360 give a maximum of 18. Rows that fit give 0, and a range that
    // shrinks pulls the present offset back inside it.
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

void CommandBarList::scrollToRow(int row)
{
    QScrollBar *bar = verticalScrollBar();
    const double bottom = rowRect(row, viewport()->width()).bottom();
    // In a view of 360, row 7 of eight ends at 372 and gives a target of 12. A row near the top
    // gives a negative number, held at 0. The target depends on the row alone, not on where the
    // list stands.
    const double target = std::clamp(bottom - viewport()->height(), 0.0, double(bar->maximum()));
    // A motion under way is ended before the jump, so that it doesn't carry the list on
    // afterwards.
    if (m_reduceMotion || !isVisible()) {
        m_scrolling = false;
        m_frame.reset();
        bar->setValue(int(std::lround(target)));
        return;
    }
    if (!m_scrolling) {
        // From wherever the list stands now, the pointer's scrolling included.
        m_spring = RevealSpring { double(bar->value()), 0, target };
        // Set at the start of each motion, so that its first step doesn't count the time the list
        // lay at rest.
        m_lastFrame = m_clock.monotonic();
        m_scrolling = true;
        scheduleFrame();
    }
    // A motion already running only gets a new target and carries on from its present state
    // instead of starting over.
    m_spring.target = target;
}

void CommandBarList::scheduleFrame()
{
    // The frame already held is asked to run again; a new one is scheduled when there is none or
    // it declines.
    if (!m_frame || !m_frame->again(frameInterval)) {
        m_frame = m_clock.schedule(frameInterval, [this] { frame(); });
    }
}

void CommandBarList::frame()
{
    const std::chrono::steady_clock::time_point now = m_clock.monotonic();
    // The time that really passed, so a late frame moves the list further instead of slowing the
    // motion.
    const double dt = std::chrono::duration<double>(now - m_lastFrame).count();
    m_lastFrame = now;
    const bool moving = m_spring.step(dt, scrollMotion.response, scrollMotion.damping);
    // Only the bar gets whole pixels; the spring keeps its fraction, so rounding errors don't add
    // up.
    verticalScrollBar()->setValue(int(std::lround(m_spring.value)));
    m_scrolling = moving;
    if (moving) {
        scheduleFrame();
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
        // Rows run from top to bottom, so none after this one can be in view.
        if (rect.top() > height) {
            break;
        }
        CommandBarRow::paint(painter, rect, m_rows.at(row), row == m_selection, scheme);
    }
    paintIndicator(painter, scheme);
}

void CommandBarList::paintIndicator(QPainter &painter, ColorScheme scheme)
{
    const QScrollBar *bar = verticalScrollBar();
    // Nothing to scroll, and the division by the maximum below needs it above zero.
    if (bar->maximum() <= 0) {
        return;
    }
    // As long as the share of the content in view, placed as far down as the view has scrolled.
    const double shortest = 2 * std::ceil(indicatorWidth / 2) + 1;
    const double track = viewport()->height() - 2 * indicatorInset;
    const double content = contentHeight(m_rows.size());
    // 20 rows are 930 high, so a view of 360 gives about 0.39 of the track. At the bar's maximum
    // the capsule ends exactly at the track's end.
    const double length = std::max(shortest, track * viewport()->height() / content);
    const double top = indicatorInset + (track - length) * bar->value() / bar->maximum();
    const QRectF place(viewport()->width() - indicatorInset - indicatorWidth, top, indicatorWidth, length);
    // Made in device pixels, as wide as the capsule lands on them, its round ends each half as tall
    // as it is wide.
    const double ratio = painter.device()->devicePixelRatioF();
    const int width = DevicePixels::onDevice(painter, place).width();
    // Rounded up for odd widths: 5 pixels give ends of 3 and an image 7 high, whose single middle
    // row is left to stretch.
    const int end = (width + 1) / 2;
    // The length is not among the conditions, since stretching provides it; scrolling or new rows
    // reuse the same image.
    if (m_indicator.width() != width || m_indicator.devicePixelRatio() != ratio
        || m_indicatorScheme != scheme) {
        m_indicator = QImage(width, 2 * end + 1, QImage::Format_ARGB32_Premultiplied);
        m_indicator.setDevicePixelRatio(ratio);
        m_indicator.fill(Qt::transparent);
        m_indicatorScheme = scheme;
        QPainter capsule(&m_indicator);
        capsule.setRenderHint(QPainter::Antialiasing);
        capsule.setPen(Qt::NoPen);
        capsule.setBrush(ThemeColor::muted().resolve(scheme));
        const QSizeF pattern = QSizeF(m_indicator.size()) / ratio;
        capsule.drawRoundedRect(QRectF(QPointF(), pattern), pattern.width() / 2, pattern.width() / 2);
    }
    StretchedImage::draw(painter, place, m_indicator, end);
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
    // The page step and the maximum both come from the viewport's height.
    updateRange();
}

void CommandBarList::scrollContentsBy(int, int)
{
    // Everything is painted again instead of shifting the pixels, because the indicator doesn't
    // move along with the rows.
    viewport()->update();
}
