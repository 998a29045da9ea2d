/*
 * Draws either a short list of processes or, while the monitor has no rows, its message wrapped to
 * the tile. Everything is read from the monitor at paint time, and its changed signal is passed
 * straight on as the tile's own. Each row measures its figure first and gives the name what is
 * left. The value text is a static method so that the panel of the same processes can write its
 * figures alike.
 */
#include "ui/system/ProcessUsageView.h"

#include "model/common/ByteCount.h"
#include "model/common/LocaleFreeNumber.h"
#include "services/system/ProcessMonitor.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double rowSpacing = 4;
const TextStyle messageStyle { Theme::TextSize::caption, Theme::TextWeight::medium,
                               Theme::TextFace::standard };
const TextStyle nameStyle { Theme::TextSize::micro, Theme::TextWeight::medium, Theme::TextFace::standard };
// The row's own face, its digits of one width.
const TextStyle figureStyle { Theme::TextSize::micro, Theme::TextWeight::medium, Theme::TextFace::standard,
                              true };

} // namespace

ProcessUsageView::ProcessUsageView(ProcessMonitor &monitor, QObject *parent)
    : TileView(parent)
    , m_monitor(monitor)
{
    // Signal to signal, with no comparison in between: each publication asks for a redraw, even
    // when the rows shown are the same.
    connect(&monitor, &ProcessMonitor::changed, this, &TileView::changed);
}

QString ProcessUsageView::valueText(const ProcessUsage &row, bool memory)
{
    if (memory) {
        // Memory is unsigned but is passed on as a signed count. Capping it first keeps a value
        // above the signed maximum from turning negative in the cast.
        const quint64 largest = quint64(std::numeric_limits<qint64>::max());
        return ByteCount::text(qint64(std::min(row.reading.memory, largest)), ByteCount::Base::binary);
    }
    // A missing share is told apart from zero: none gives the dash, while 0 is written as a number
    // with its percent sign.
    if (!row.cpu) {
        return u"—"_s;
    }
    return formatFixedDecimals(*row.cpu, 1) + u'%';
}

void ProcessUsageView::drawMessage(QPainter &painter, const QRectF &frame, const QColor &ink) const
{
    // The whole sentence, on as many lines as the tile's width needs, centred as a block.
    QString message = m_monitor.message();
    // A line break in the message becomes a space, so the tile's width alone decides where lines
    // end.
    message.replace(u'\n', u' ');
    QTextLayout layout(message, messageStyle.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // A line has to be given its width before its text range is read, since the width decides how
    // many characters it takes. An invalid line marks the end of the text. Trimming drops the
    // space left at a wrap.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(frame.width());
        lines.append(message.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    const double lineHeight = messageStyle.lineHeight();
    double top = std::max(frame.top(), frame.center().y() - lines.size() * lineHeight / 2);
    for (const QString &line : std::as_const(lines)) {
        messageStyle.drawLine(painter, QRectF(frame.left(), top, frame.width(), lineHeight), line, ink,
                              Qt::AlignLeft);
        top += lineHeight;
    }
}

void ProcessUsageView::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor ink = ThemeColor::primary().resolve(scheme);
    if (m_monitor.rows().isEmpty()) {
        drawMessage(painter, frame, ink);
        return;
    }
    // The first() call needs a count within the list, so fewer than three processes give a shorter
    // list; this relies on sorted() returning as many rows as rows() holds.
    const QList<ProcessUsage> rows
        = m_monitor.sorted(false).first(std::min<qsizetype>(compactRows, m_monitor.rows().size()));
    const double lineHeight = std::max(nameStyle.lineHeight(), figureStyle.lineHeight());
    // The early return above ensures at least one row, so the count of gaps is not negative.
    double top = frame.center().y() - (rows.size() * lineHeight + (rows.size() - 1) * rowSpacing) / 2;
    for (const ProcessUsage &row : rows) {
        const QString figure = valueText(row, false);
        // Capped at the frame's width, so a long figure takes the name's room before it could
        // start left of the tile.
        const double figureWidth = std::min(figureStyle.width(figure) + 1, frame.width());
        figureStyle.drawLine(painter, QRectF(frame.right() - figureWidth, top, figureWidth, lineHeight),
                             figure, ink, Qt::AlignRight);
        nameStyle.drawLine(
            painter,
            QRectF(frame.left(), top, std::max(frame.width() - figureWidth - nameValueGap, 0.0), lineHeight),
            row.reading.name, ink, Qt::AlignLeft);
        top += lineHeight + rowSpacing;
    }
}
