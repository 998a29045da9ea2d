/*
 * Shows one habit and lets the user toggle today. The constructor lays out empty labels, and
 * evaluate() fills them from the panel's widget, both at the start and whenever the panel reports
 * a change. A click goes the other way: toggleToday() writes to the store and leaves the display
 * alone.
 */
#include "ui/panels/sections/HabitSection.h"

#include "model/common/DisplayText.h"
#include "model/configuration/WidgetOption.h"
#include "model/routines/HabitMath.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/HabitHistory.h"
#include "ui/panels/sections/SectionKit.h"

#include <QLabel>
#include <QTimeZone>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HabitSection::HabitSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    m_title = textLabel(QString(), Theme::NamedStyle::title2, Theme::TextWeight::bold, this);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    m_streak = mutedLabel(QString(), this);
    layout->addWidget(m_streak, 0, Qt::AlignHCenter);
    m_history = new HabitHistory(this);
    layout->addWidget(m_history, 0, Qt::AlignHCenter);
    m_button = new ProminentButton(QString(), this);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);

    connect(m_button, &QPushButton::clicked, this, &HabitSection::toggleToday);
    connect(&m_panel, &WidgetPanel::changed, this, &HabitSection::evaluate);
    evaluate();
}

void HabitSection::toggleToday()
{
    // Hands the store a widget with today toggled; the labels and the button follow only when the
    // panel's changed signal runs evaluate().
    m_panel.store().update(HabitMath::toggled(m_panel.widget(), m_panel.now(), QTimeZone::systemTimeZone()));
}

void HabitSection::evaluate()
{
    const DockWidget widget = m_panel.widget();
    // Read once, so that the streak, the history and the button agree on which day is today even
    // when midnight passes during the call.
    const QDateTime now = m_panel.now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    m_title->setText(DisplayText::clipped(widget.options.value(WidgetOption::habit, u"Daily habit"_s)));
    m_streak->setText(QString::number(HabitMath::streak(widget, now, zone)) + u" day streak"_s);
    m_history->set(widget, now);
    const bool done = HabitMath::completed(widget).contains(HabitMath::key(now, zone));
    m_button->setText(done ? u"Completed today \u2713"_s : u"Mark complete today"_s);
    // The two button texts differ in length, so the layout is told to ask for the size again.
    m_button->updateGeometry();
}
