/*
 * Two panel sections, one for a clock and one for a progress widget, each show the widget's tile
 * above a line with today's local date. Each builds its children once and lets evaluate() refill
 * them from the panel, first at the end of the constructor and again on each WidgetPanel::changed.
 * Neither keeps widget data of its own: both hold a reference to the panel, which must outlive
 * them.
 */
#include "ui/panels/sections/ClockSection.h"

#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClockSection::ClockSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_tile = new WidgetTile(m_panel.widget(), m_panel.store(), this);
    m_tile->setFixedHeight(tileHeight);
    layout->addWidget(m_tile);
    m_date = mutedLabel(QString(), this);
    layout->addWidget(m_date, 0, Qt::AlignHCenter);
    auto *change = new QPushButton(u"Change time zone\u2026"_s, this);
    layout->addWidget(change, 0, Qt::AlignHCenter);

    // The widget is looked up at the click, so the editor gets the panel's current one, not the
    // one from construction.
    connect(change, &QPushButton::clicked, this, [this] { Q_EMIT m_panel.editRequested(m_panel.widget()); });
    connect(&m_panel, &WidgetPanel::changed, this, &ClockSection::evaluate);
    evaluate();
}

void ClockSection::evaluate()
{
    m_tile->setWidget(m_panel.widget());
    // The system's zone, not the widget's: the line says which day it is here.
    m_date->setText(
        SectionKit::displayLocale().toString(m_panel.now().toLocalTime().date(), QLocale::LongFormat));
}

ProgressSection::ProgressSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(WidgetPanel::sectionSpacing);
    m_tile = new WidgetTile(m_panel.widget(), m_panel.store(), this);
    m_tile->setFixedHeight(tileHeight);
    layout->addWidget(m_tile);
    m_date = mutedLabel(QString(), this);
    m_date->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(m_date);

    connect(&m_panel, &WidgetPanel::changed, this, &ProgressSection::evaluate);
    evaluate();
}

void ProgressSection::evaluate()
{
    m_tile->setWidget(m_panel.widget());
    // Date and time come from one reading of the clock, so around midnight the line cannot pair
    // one day's date with the next day's time.
    const QDateTime now = m_panel.now().toLocalTime();
    const QLocale locale = SectionKit::displayLocale();
    m_date->setText(locale.toString(now.date(), QLocale::LongFormat) + u' '
                    + locale.toString(now.time(), QLocale::ShortFormat));
}
