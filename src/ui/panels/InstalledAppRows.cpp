/*
 * Draws the application list as one widget without a child per row, so a row is only an index and
 * a position computed from it. Painting, hit testing and the accessible rows share the same row
 * pitch and must agree on it. A change of the list resets the press and the measured width, then
 * measures names in passes that each renew the size hint. Mouse and screen reader both end in
 * openRow().
 */
#include "ui/panels/InstalledAppRows.h"

#include "model/common/DisplayText.h"
#include "services/icons/NativeIconCache.h"
#include "store/InstalledApps.h"
#include "ui/panels/InstalledAppRowsAccessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// A row of 36 and a gap of 7 make 43 from one top to the next.
constexpr int rowPitch = InstalledAppRows::rowHeight + InstalledAppRows::rowSpacing;
// Names measured at a time, a millisecond or two of work, and the wait before the next ones,
// which leaves the main thread free in between.
constexpr qsizetype namesPerPass = 256;
constexpr int passInterval = 16;
// 4 + 28 + 8 puts the names at 40.
constexpr int textLeft
    = InstalledAppRows::rowInset + InstalledAppRows::iconSize + InstalledAppRows::labelSpacing;

} // namespace

InstalledAppRows::InstalledAppRows(InstalledApps &apps, OpenCallback open, QWidget *parent)
    : QWidget(parent)
    , m_apps(apps)
    , m_open(std::move(open))
{
    // The factory is registered before appsChanged() sends its accessibility event, so an
    // interface asked for then is already the list's own.
    InstalledAppRowsAccessible::install();
    m_measuring.setSingleShot(true);
    m_measuring.setInterval(passInterval);
    connect(&m_measuring, &QTimer::timeout, this, &InstalledAppRows::measureNames);
    connect(&m_apps, &InstalledApps::appsChanged, this, &InstalledAppRows::appsChanged);
    // The store may already hold apps, for which no signal would come.
    appsChanged();
}

// The last row has no gap after it: three rows need 3 * 43 - 7 = 122. The width covers only the
// names measured so far and can grow with later passes.
QSize InstalledAppRows::sizeHint() const
{
    const qsizetype count = m_apps.apps().size();
    const int height = count == 0 ? 0 : int(count) * rowPitch - rowSpacing;
    return { textLeft + m_widestName + rowInset, height };
}

int InstalledAppRows::rowAt(const QPoint &point) const
{
    // Negative heights must be refused first, as integer division would turn -5 into row 0.
    if (point.y() < 0 || point.x() < 0 || point.x() >= width()) {
        return -1;
    }
    const int row = point.y() / rowPitch;
    // At y = 80 the row is 1 and the rest is 37, past the row's 36, so the point lies in the gap;
    // at 78 the rest is 35 and row 1 is hit.
    if (row >= m_apps.apps().size() || point.y() - row * rowPitch >= rowHeight) {
        return -1;
    }
    return row;
}

int InstalledAppRows::rowCount() const
{
    return int(m_apps.apps().size());
}

QRect InstalledAppRows::rowRect(int row) const
{
    return QRect(0, row * rowPitch, width(), rowHeight);
}

QString InstalledAppRows::rowName(int row) const
{
    return row >= 0 && row < rowCount() ? DisplayText::clipped(m_apps.apps().at(row).name) : QString();
}

// An index from an older list or an empty callback is ignored.
void InstalledAppRows::openRow(int row)
{
    if (row >= 0 && row < rowCount() && m_open) {
        m_open(m_apps.apps().at(row).path);
    }
}

void InstalledAppRows::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(palette().color(QPalette::WindowText));
    const QList<InstalledApp> &apps = m_apps.apps();
    // Only the rows in view are drawn, so icons are looked up as they scroll in.
    const int first = std::max(0, event->rect().top() / rowPitch);
    // A strip from y = 100 to 200 touches rows 2 to 4. For an empty list the last row is -1 and
    // the loop does not run.
    const int last = std::min(int(apps.size()) - 1, event->rect().bottom() / rowPitch);
    for (int row = first; row <= last; ++row) {
        const InstalledApp &app = apps.at(row);
        const int top = row * rowPitch;
        // Set for each row, or the pressed row's fading would carry over to those below it.
        painter.setOpacity(row == m_pressedRow ? 0.5 : 1.0);
        const QRect iconRect(rowInset, top + rowInset, iconSize, iconSize);
        NativeIconCache::shared().iconForFile(app.path).paint(&painter, iconRect);
        const QRect textRect(textLeft, top + rowInset, std::max(0, width() - textLeft - rowInset), iconSize);
        const QString text = painter.fontMetrics().elidedText(DisplayText::clipped(app.name), Qt::ElideRight,
                                                              textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void InstalledAppRows::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedRow = rowAt(event->position().toPoint());
    update();
}

void InstalledAppRows::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int pressed = m_pressedRow;
    // The press is cleared before the callback runs, and openRow() comes last, so no press is left
    // over if the callback changes the list.
    m_pressedRow = -1;
    update();
    // Like a button: the click counts only when released over the row it began on.
    if (pressed >= 0 && pressed == rowAt(event->position().toPoint())) {
        openRow(pressed);
    }
}

void InstalledAppRows::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_apps.activate();
}

void InstalledAppRows::appsChanged()
{
    // A press begun on the old list is forgotten, so releasing cannot open another app that has
    // moved into its row.
    m_pressedRow = -1;
    // Starting from zero lets the width shrink when the longest name is gone.
    m_widestName = 0;
    m_measured = 0;
    measureNames();
    update();
    // A screen reader asks for the rows again.
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
}

// Continues at m_measured, up to one pass further. For 600 names the passes end at 256, 512 and
// 600, and the timer is started twice. A timer still waiting from an older list does no harm:
// start() begins its wait anew, or it fires and finds nothing left to measure.
void InstalledAppRows::measureNames()
{
    const QList<InstalledApp> &apps = m_apps.apps();
    const QFontMetrics metrics = fontMetrics();
    const qsizetype end = std::min(apps.size(), m_measured + namesPerPass);
    for (; m_measured < end; ++m_measured) {
        m_widestName
            = std::max(m_widestName, metrics.horizontalAdvance(DisplayText::clipped(apps.at(m_measured).name)));
    }
    updateGeometry();
    if (m_measured < apps.size()) {
        m_measuring.start();
    }
}
