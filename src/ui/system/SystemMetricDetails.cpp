/*
 * Lays out six label and value rows, a CPU history chart and a button that launches a system
 * monitor. The constructor creates the value labels blank; evaluate() fills them from the store's
 * current snapshot, once at the start and again on each change signal from the metrics. The labels
 * and their texts are matched by position alone, so the two lists must keep the same order and
 * length. The chart holds no readings of its own and fetches the history whenever it paints.
 */
#include "ui/system/SystemMetricDetails.h"

#include "model/common/ByteCount.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Opener.h"
#include "platform/files/DesktopEntry.h"
#include "services/system/SystemMetrics.h"
#include "services/system/SystemMonitorApp.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/tiles/charts/Sparkline.h"

#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString metricBytes(double bytes)
{
    return ByteCount::text(bytes, ByteCount::Base::binary);
}

// The recent CPU shares as a line, across the panel.
class CpuHistoryChart : public QWidget
{
public:
    CpuHistoryChart(const SystemMetrics &system, QWidget *parent)
        : QWidget(parent)
        , m_system(system)
    {
        setFixedHeight(SystemMetricDetails::chartHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Sparkline(m_system.cpuHistory(), ThemeColor::hue(ThemeColor::Hue::cyan))
            .paint(painter, QRectF(rect()), SectionKit::scheme(*this));
    }

private:
    // A reference, not a copy: a repaint is enough to show new readings, and the metrics must
    // outlive the chart.
    const SystemMetrics &m_system;
};

} // namespace

SystemMetricDetails::SystemMetricDetails(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    const QFont rowFont
        = Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::numeric);
    // The order here is the order of m_values and must match the texts in evaluate(). A new row
    // needs an entry in both places.
    for (const QString &label :
         { u"CPU"_s, u"Memory"_s, u"Disk available"_s, u"Battery"_s, u"Download"_s, u"Upload"_s }) {
        auto *row = new QHBoxLayout;
        row->setSpacing(Theme::defaultSpacing);
        QLabel *name = mutedLabel(label, this);
        name->setFont(rowFont);
        QLabel *value = textLabel(QString(), Theme::TextSize::body, Theme::TextWeight::regular,
                                  Theme::TextFace::numeric, this);
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(value);
        layout->addLayout(row);
        m_values.append(value);
    }

    m_chart = new CpuHistoryChart(m_panel.store().system(), this);
    layout->addWidget(m_chart);

    QLabel *caption = mutedLabel(u"Live readings of this computer · updated every 2 seconds"_s, this);
    caption->setFont(Theme::font(Theme::NamedStyle::caption));
    caption->setWordWrap(true);
    layout->addWidget(caption);

    m_monitor = new QPushButton(u"Open System Monitor"_s, this);
    layout->addWidget(m_monitor, 0, Qt::AlignLeft);
    m_monitorLine
        = new ToneLabel(u"No system monitor could be opened; install one, such as GNOME System Monitor."_s,
                        ThemeColor::hueText(ThemeColor::Hue::orange), this);
    m_monitorLine->setFont(Theme::font(Theme::NamedStyle::caption));
    m_monitorLine->setWordWrap(true);
    // Stays hidden until a press of the button fails to open a monitor.
    m_monitorLine->hide();
    layout->addWidget(m_monitorLine);

    connect(m_monitor, &QPushButton::clicked, this, &SystemMetricDetails::openMonitor);
    connect(&m_panel.store().system(), &SystemMetrics::changed, this, &SystemMetricDetails::evaluate);
    evaluate();
}

void SystemMetricDetails::evaluate()
{
    ProbeCounters::bump(Probe::panelBody);
    const MetricsSnapshot &snapshot = m_panel.store().system().snapshot();
    // The CPU share and the battery are already percentages and are not scaled here: 12.34 reads
    // as 12.3%. The battery is optional, and a computer without one gets words in place of a
    // figure.
    const QStringList texts {
        formatFixedDecimals(snapshot.cpu, 1) + u'%',
        metricBytes(snapshot.memoryUsed) + u" / "_s + metricBytes(snapshot.memoryTotal),
        metricBytes(snapshot.diskFree),
        snapshot.battery ? formatFixedDecimals(*snapshot.battery, 0) + u'%' : u"No battery reported"_s,
        metricBytes(snapshot.download) + u"/s"_s,
        metricBytes(snapshot.upload) + u"/s"_s,
    };
    // The loop runs over the labels, so a label without a matching text would read past the end of
    // the list.
    for (qsizetype index = 0; index < m_values.size(); ++index) {
        m_values.at(index)->setText(texts.at(index));
    }
    // The chart is not connected to the metrics itself; this call is what makes it draw the new
    // history.
    m_chart->update();
}

void SystemMetricDetails::openMonitor()
{
    Opener *opener = m_panel.store().environment().opener;
    const QString entry = SystemMonitorApp::entry(DesktopEntry::applicationFolders());
    // Each test guards the next: there may be no opener, and no installed monitor may be found, in
    // which case nothing is launched. A launch that reports failure counts as not opened as well.
    const bool opened = opener && !entry.isEmpty() && opener->launchEntry(entry, {});
    if (!opened) {
        qCInfo(lcTiles) << "No system monitor could be started";
    }
    // Set after every press, so a later success takes the message from an earlier failure away.
    m_monitorLine->setVisible(!opened);
}
