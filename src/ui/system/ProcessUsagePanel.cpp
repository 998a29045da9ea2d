/*
 * Puts a sort picker, a message, one widget that paints all the rows, and a footnote in a column.
 * Showing the panel asks the monitor to refresh; the monitor's changed signal and the RAM button's
 * toggle both end in evaluate(), which sets the labels and refits the rows. The row widget keeps
 * no list of its own: it calls shownRows() to measure itself and again to paint, so both follow
 * the monitor and the m_memory flag as they stand at that moment.
 */
#include "ui/system/ProcessUsagePanel.h"

#include "services/system/ProcessMonitor.h"
#include "store/AppStore.h"
#include "ui/panels/SegmentButton.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/system/ProcessUsageView.h"
#include "ui/theme/TextStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The panel's column stands its children 12 apart, each row one of them.
constexpr double processRowSpacing = 12;
const TextStyle processNameStyle { Theme::TextSize::caption, Theme::TextWeight::medium,
                                   Theme::TextFace::standard };
// The row's own face, its digits of one width.
const TextStyle processFigureStyle { Theme::TextSize::caption, Theme::TextWeight::medium,
                                     Theme::TextFace::standard, true };

// Shared by refit() and paintEvent(), so the height reserved for the rows is the height they are
// drawn at.
double processLineHeight()
{
    return std::max(processNameStyle.lineHeight(), processFigureStyle.lineHeight());
}

// The rows as one drawing, each name cut short before its value rather than pushing it out.
class ProcessRows : public QWidget
{
public:
    ProcessRows(const ProcessUsagePanel &panel, QWidget *parent)
        : QWidget(parent)
        , m_panel(panel)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void refit()
    {
        const qsizetype count = m_panel.shownRows().size();
        // There is one gap fewer than there are rows: three rows 15 high need 45 + 24 = 69.
        // Without the test for zero, an empty list would come out at minus one gap. Rounding up
        // keeps the last row from losing a fraction of a pixel.
        setFixedHeight(count == 0 ? 0 : qCeil(count * processLineHeight() + (count - 1) * processRowSpacing));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = ThemeColor::primary().resolve(SectionKit::scheme(*this));
        const double lineHeight = processLineHeight();
        double top = 0;
        for (const ProcessUsage &row : m_panel.shownRows()) {
            const QString figure = ProcessUsageView::valueText(row, m_panel.sortsByMemory());
            // The figure is measured first and capped at the widget's width; the name gets the
            // rest. At a width of 200, a figure 40 wide leaves the name 200 - 40 - 14 = 146.
            const double figureWidth = std::min(processFigureStyle.width(figure) + 1, double(width()));
            processFigureStyle.drawLine(painter, QRectF(width() - figureWidth, top, figureWidth, lineHeight),
                                        figure, ink, Qt::AlignRight);
            processNameStyle.drawLine(
                painter,
                QRectF(0, top, std::max(width() - figureWidth - ProcessUsageView::nameValueGap, 0.0),
                       lineHeight),
                row.reading.name, ink, Qt::AlignLeft);
            top += lineHeight + processRowSpacing;
        }
    }

private:
    const ProcessUsagePanel &m_panel;
};

} // namespace

// The widget panel serves only to reach the store's monitor; no reference to it is kept.
ProcessUsagePanel::ProcessUsagePanel(WidgetPanel &panel, QWidget *parent)
    : ProcessUsagePanel(panel.store().processes(), parent)
{
}

ProcessUsagePanel::ProcessUsagePanel(ProcessMonitor &monitor, QWidget *parent)
    : QWidget(parent)
    , m_monitor(monitor)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *picker = new QHBoxLayout;
    picker->addWidget(mutedLabel(u"Sort by"_s, this));
    picker->addStretch(1);
    // A button group is exclusive by default, so checking one button unchecks the other.
    auto *group = new QButtonGroup(this);
    m_cpu = new SegmentButton(u"CPU"_s, this);
    m_ram = new SegmentButton(u"RAM"_s, this);
    picker->setSpacing(2);
    for (QAbstractButton *button : { m_cpu, m_ram }) {
        group->addButton(button);
        picker->addWidget(button);
    }
    m_cpu->setChecked(true);
    layout->addLayout(picker);

    m_empty = mutedLabel(QString(), this);
    m_empty->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    m_empty->setWordWrap(true);
    layout->addWidget(m_empty);

    // The rows read this panel through a reference, and as its child they are destroyed with it.
    m_rows = new ProcessRows(*this, this);
    layout->addWidget(m_rows);

    m_footnote = mutedLabel(QString(), this);
    m_footnote->setFont(Theme::font(Theme::NamedStyle::caption));
    m_footnote->setWordWrap(true);
    layout->addWidget(m_footnote);

    // Listening to one button is enough: choosing CPU unchecks RAM, which arrives here as false.
    // Only the order changes, so no new sample is asked for.
    connect(m_ram, &QAbstractButton::toggled, this, [this](bool memory) {
        m_memory = memory;
        evaluate();
    });
    connect(&m_monitor, &ProcessMonitor::changed, this, &ProcessUsagePanel::evaluate);
    // Fills the labels and the rows from what the monitor already holds, before any signal; it
    // needs every widget above to exist.
    evaluate();
}

QList<ProcessUsage> ProcessUsagePanel::shownRows() const
{
    QList<ProcessUsage> rows = m_monitor.sorted(m_memory);
    // The limit is the smaller of the two counts because resize() would pad a shorter list with
    // blank rows: 40 processes become 12, but 5 stay 5. The list is a local one, so the monitor
    // keeps all its rows.
    rows.resize(std::min<qsizetype>(rows.size(), panelRows));
    return rows;
}

void ProcessUsagePanel::evaluate()
{
    m_empty->setText(m_monitor.message());
    m_empty->setVisible(m_monitor.rows().isEmpty());
    m_footnote->setText(m_monitor.message());
    // The header knows m_rows only as a QWidget, since its class is local to this source. The cast
    // holds because the constructor alone sets it, to a ProcessRows.
    static_cast<ProcessRows *>(m_rows)->refit();
    // No rows take no room and no spacing: the footnote stands one spacing below the empty text.
    m_rows->setVisible(!m_monitor.rows().isEmpty());
}

void ProcessUsagePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The earlier rows stay up until the monitor signals changed, which runs evaluate().
    m_monitor.refresh();
}
