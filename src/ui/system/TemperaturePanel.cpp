/*
 * Combines a large temperature chart, a caption and a Refresh button around one shared sensor.
 * Showing the panel or pressing the button only asks the sensor to refresh; the results come back
 * through its changed signal, on which evaluate() rewrites the caption. The chart listens to the
 * same sensor through its own tile, so evaluate() does not touch it.
 */
#include "ui/system/TemperaturePanel.h"

#include "model/common/CountText.h"
#include "services/system/SystemTemperature.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/system/TemperatureTile.h"
#include "ui/system/TileViewFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TemperaturePanel::TemperaturePanel(WidgetPanel &panel, QWidget *parent)
    : TemperaturePanel(panel.store().temperature(), parent)
{
}

TemperaturePanel::TemperaturePanel(SystemTemperature &sensor, QWidget *parent)
    : QWidget(parent)
    , m_sensor(sensor)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // The frame takes ownership of the tile, and `true` selects the variant with the history
    // chart.
    auto *chart = new TileViewFrame(std::make_unique<TemperatureTile>(sensor, true), this);
    chart->setFixedHeight(chartFrameHeight);
    layout->addWidget(chart);

    m_caption = mutedLabel(QString(), this);
    m_caption->setFont(Theme::font(Theme::NamedStyle::caption));
    m_caption->setWordWrap(true);
    layout->addWidget(m_caption);

    m_refresh = new QPushButton(u"Refresh"_s, this);
    layout->addWidget(m_refresh, 0, Qt::AlignLeft);

    connect(m_refresh, &QPushButton::clicked, &m_sensor, &SystemTemperature::refresh);
    connect(&m_sensor, &SystemTemperature::changed, this, &TemperaturePanel::evaluate);
    // The caption starts out empty, so it is filled from what the sensor holds now, before any
    // refresh.
    evaluate();
}

QString TemperaturePanel::thermalWord(ThermalState state)
{
    switch (state) {
    case ThermalState::nominal:
        return u"Normal"_s;
    case ThermalState::fair:
        return u"Warm"_s;
    case ThermalState::serious:
        return u"High"_s;
    case ThermalState::critical:
        return u"Critical"_s;
    // Leaves the switch for the shared return below, which also serves a value outside the listed
    // states.
    case ThermalState::unknown:
        break;
    }
    return u"Unknown"_s;
}

QString TemperaturePanel::caption(std::optional<double> celsius, int sensorCount, ThermalState state)
{
    // With a figure the thermal state plays no part in the text; without one the sensor count
    // plays none.
    if (celsius) {
        return u"Average of "_s
            + CountText::of(sensorCount, u"CPU temperature sensor"_s, u"CPU temperature sensors"_s)
            + u". Read-only hardware monitor data."_s;
    }
    return u"Numeric CPU temperature is unavailable on this computer. Thermal state: "_s + thermalWord(state)
        + u'.';
}

void TemperaturePanel::evaluate()
{
    // The thermal state is asked for only when there is no figure. Otherwise `unknown` fills the
    // argument that caption() then ignores.
    m_caption->setText(caption(m_sensor.celsius(), m_sensor.sensorCount(),
                               m_sensor.celsius() ? ThermalState::unknown : m_sensor.thermalState()));
}

void TemperaturePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_sensor.refresh();
}
