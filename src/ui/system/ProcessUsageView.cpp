#include "ui/system/ProcessUsageView.h"

#include "model/common/ByteCount.h"
#include "model/common/LocaleFreeNumber.h"
#include "services/system/ProcessMonitor.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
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
    connect(&monitor, &ProcessMonitor::changed, this, &TileView::changed);
}

QString ProcessUsageView::valueText(const ProcessUsage &row, bool memory)
{
    if (memory) {
        const quint64 largest = quint64(std::numeric_limits<qint64>::max());
        return ByteCount::text(qint64(std::min(row.reading.memory, largest)), ByteCount::Base::binary);
    }
    if (!row.cpu) {
        return u"—"_s;
    }
    return formatFixedDecimals(*row.cpu, 1) + u'%';
}

void ProcessUsageView::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor ink = ThemeColor::primary().resolve(scheme);
    if (m_monitor.rows().isEmpty()) {
        messageStyle.drawLine(painter, frame, m_monitor.message(), ink, Qt::AlignLeft);
        return;
    }
    const QList<ProcessUsage> rows
        = m_monitor.sorted(false).first(std::min<qsizetype>(compactRows, m_monitor.rows().size()));
    const double lineHeight = std::max(nameStyle.lineHeight(), figureStyle.lineHeight());
    double top = frame.center().y() - (rows.size() * lineHeight + (rows.size() - 1) * rowSpacing) / 2;
    for (const ProcessUsage &row : rows) {
        const QString figure = valueText(row, false);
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
