/*
 * Shows the glasses drunk against the widget's goal as a line and a bar. The buttons change what
 * is stored, through the panel's operations or the store, and draw nothing themselves; the panel's
 * changed signal runs evaluate(), which reads count and goal afresh.
 */
#include "ui/panels/sections/WaterSection.h"

#include "model/common/CountText.h"
#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double defaultGoal = 8;

} // namespace

WaterSection::WaterSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    m_count = textLabel(QString(), Theme::NamedStyle::title2, Theme::TextWeight::bold, this);
    layout->addWidget(m_count, 0, Qt::AlignHCenter);

    m_bar = new ProgressBar(ThemeColor::hue(ThemeColor::Hue::cyan), this);
    layout->addWidget(m_bar);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::defaultSpacing);
    buttons->addStretch(1);
    auto *drink = new ProminentButton(u"Drink a glass"_s, this);
    auto *reset = new QPushButton(u"Reset today"_s, this);
    buttons->addWidget(drink);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    QLabel *caption = mutedLabel(u"Your count resets each day."_s, this);
    caption->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(caption, 0, Qt::AlignHCenter);

    // The widget is asked for at the click, so the operation gets its present state and not that
    // of when the panel was built.
    connect(drink, &QPushButton::clicked, this, [this] { m_panel.operations().drink(m_panel.widget()); });
    connect(reset, &QPushButton::clicked, this, &WaterSection::resetToday);
    connect(&m_panel, &WidgetPanel::changed, this, &WaterSection::evaluate);
    evaluate();
}

QString WaterSection::countLine(qint64 count, double goal)
{
    // The goal goes through SectionKit::truncated() for the text, while fill() divides by the goal
    // as it stands.
    return QString::number(count) + u" / "_s
        + CountText::of(SectionKit::truncated(goal), u"glass"_s, u"glasses"_s);
}

double WaterSection::fill(qint64 count, double goal)
{
    // A goal under 1 counts as 1, which rules out a division by zero, and the result stops at a
    // full bar. 3 of 8 gives 0.375, 10 of 8 gives 1.25 and so 1, and 2 with a goal of 0 gives 2
    // and so 1.
    return std::min(double(count) / std::max(goal, 1.0), 1.0);
}

void WaterSection::evaluate()
{
    const DockWidget widget = m_panel.widget();
    const qint64 count = m_panel.store().waterCount(widget);
    const double goal = widget.number(WidgetOption::goal, defaultGoal);
    m_count->setText(countLine(count, goal));
    m_bar->setValue(fill(count, goal));
}

void WaterSection::resetToday()
{
    AppStore &store = m_panel.store();
    // The day is written along with the zero, so the new count belongs to today even when the
    // stored day is an earlier one.
    store.set(m_panel.id(), WidgetOption::day, store.dayKey());
    store.set(m_panel.id(), WidgetOption::glasses, u"0"_s);
}
