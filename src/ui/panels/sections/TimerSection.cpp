/*
 * Builds the panel controls of a timer-like widget and keeps them in step with it: pomodoro and
 * posture show a phase and a skip button, a stopwatch counts up without a duration row, and other
 * kinds count down. The constructor creates the controls once; evaluate() then only changes texts
 * and visibility, on every change of the panel and on every tick while the timer runs. Presses
 * work on the panel's current widget and go out through its operations or store, so the labels
 * follow from the panel's change signal rather than from the handlers. The minutes field is filled
 * separately by prefill(), so a tick doesn't overwrite what is being typed.
 */
#include "ui/panels/sections/TimerSection.h"

#include "model/common/CountText.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"
#include "model/routines/PomodoroMath.h"
#include "model/routines/PostureMath.h"
#include "model/time/TimeMath.h"
#include "model/time/TimerDuration.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/tiles/host/TickCadence.h"
#include "ui/tiles/host/Ticking.h"
#include "ui/tiles/host/TileClock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString minutesKey = WidgetOption::minutes;

bool isRoutine(const QString &kind)
{
    return kind == "pomodoro"_L1 || kind == "posture"_L1;
}

} // namespace

TimerSection::TimerSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    m_heading = textLabel(QString(), Theme::NamedStyle::headline, this);
    layout->addWidget(m_heading, 0, Qt::AlignHCenter);
    m_sessions = mutedLabel(QString(), this);
    m_sessions->setFont(Theme::font(Theme::NamedStyle::caption));
    layout->addWidget(m_sessions, 0, Qt::AlignHCenter);

    m_time = new QLabel(this);
    m_time->setTextFormat(Qt::PlainText);
    m_time->setFont(
        Theme::textFont(Theme::TextSize::giant, Theme::TextWeight::bold, Theme::TextFace::numeric));
    layout->addWidget(m_time, 0, Qt::AlignHCenter);

    // A widget of its own rather than a bare layout, so evaluate() can hide the whole row at once
    // for a stopwatch.
    m_durationRow = new QWidget(this);
    auto *duration = new QHBoxLayout(m_durationRow);
    duration->setContentsMargins(0, 0, 0, 0);
    duration->setSpacing(Theme::defaultSpacing);
    duration->addWidget(textLabel(u"Duration"_s, Theme::TextSize::body, Theme::TextWeight::regular,
                                  Theme::TextFace::standard, m_durationRow));
    duration->addStretch(1);
    m_minutes = new QLineEdit(m_durationRow);
    m_minutes->setPlaceholderText(u"Minutes"_s);
    m_minutes->setAccessibleName(u"Minutes"_s);
    m_minutes->setFixedWidth(55);
    duration->addWidget(m_minutes);
    duration->addWidget(mutedLabel(u"min"_s, m_durationRow));
    auto *set = new QPushButton(u"Set"_s, m_durationRow);
    duration->addWidget(set);
    layout->addWidget(m_durationRow);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(Theme::defaultSpacing);
    controls->addStretch(1);
    m_start = new ProminentButton(u"Start"_s, this);
    auto *reset = new QPushButton(u"Reset"_s, this);
    m_skip = new QPushButton(u"Skip Phase"_s, this);
    controls->addWidget(m_start);
    controls->addWidget(reset);
    controls->addWidget(m_skip);
    controls->addStretch(1);
    layout->addLayout(controls);

    connect(m_minutes, &QLineEdit::returnPressed, this, &TimerSection::changeDuration);
    connect(set, &QPushButton::clicked, this, &TimerSection::changeDuration);
    // The widget is fetched at the moment of the press, so the operation gets its present state
    // and not the one from construction.
    connect(m_start, &QPushButton::clicked, this,
            [this] { m_panel.operations().toggleTimer(m_panel.widget()); });
    connect(reset, &QPushButton::clicked, this,
            [this] { m_panel.operations().resetTimer(m_panel.widget()); });
    connect(m_skip, &QPushButton::clicked, this, &TimerSection::skipPhase);
    connect(&m_panel, &WidgetPanel::changed, this, &TimerSection::evaluate);
    // Both read the controls made above, so they come last.
    prefill();
    evaluate();
}

// Defined here, where Ticking's header is included, so that m_ticking can delete a complete type.
TimerSection::~TimerSection() = default;

// Anything but "work" and "longBreak" reads as a short break, an empty or unknown phase included.
QString TimerSection::pomodoroPhase(const QString &phase)
{
    if (phase == "work"_L1) {
        return u"Focus"_s;
    }
    if (phase == "longBreak"_L1) {
        return u"Long break"_s;
    }
    return u"Short break"_s;
}

QString TimerSection::posturePhase(const QString &phase)
{
    // Splitting on single spaces keeps empty pieces, so joining restores the original spacing:
    // "STANDING up" becomes "Standing Up".
    QStringList words = phase.split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty()) {
            word = word.left(1).toUpper() + word.mid(1).toLower();
        }
    }
    return words.join(u' ');
}

void TimerSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The field takes the stored length each time the section comes on screen.
    if (m_shown) {
        // Skipped on the first showing, since the constructor has just filled the field. Later
        // showings discard text that was typed but not set.
        prefill();
    }
    m_shown = true;
}

void TimerSection::prefill()
{
    m_minutes->setText(m_panel.widget().options.value(minutesKey, u"25"_s));
}

void TimerSection::changeDuration()
{
    // Text that gives no length only reports the refusal: the widget and the typed text stay as
    // they are.
    const std::optional<double> minutes = TimerDuration::minutes(m_minutes->text());
    if (!minutes) {
        m_panel.operations().setError(TimerDuration::refusal());
        return;
    }
    // One change carries both the length and the reset, so no profile keeps a stale length.
    DockWidget changed = m_panel.widget();
    // Written without regard to the user's locale, so the stored text reads the same under any
    // language setting.
    changed.options.insert(minutesKey, formatLocaleFreeNumber(*minutes));
    m_panel.operations().resetTimer(changed);
}

void TimerSection::skipPhase()
{
    const DockWidget widget = m_panel.widget();
    // The button is hidden for other kinds; this guard also keeps them from reaching PostureMath,
    // which takes everything that isn't a pomodoro below.
    if (!isRoutine(widget.kind)) {
        return;
    }
    DockWidget ended = widget;
    // Stamps the present moment as the deadline on a copy, so the phase counts as over now instead
    // of at its planned end.
    ended.options.insert(WidgetOption::deadline, formatLocaleFreeNumber(TimeMath::seconds(m_panel.now())));
    // Read after the deadline's own reading, so while the clock runs forward this moment is not
    // the earlier of the two.
    const QDateTime now = m_panel.now();
    m_panel.store().update(widget.kind == "pomodoro"_L1 ? PomodoroMath::advance(ended, now)
                                                        : PostureMath::advance(ended, now));
}

void TimerSection::evaluate()
{
    const DockWidget widget = m_panel.widget();
    const QDateTime now = m_panel.now();
    const bool pomodoro = widget.kind == "pomodoro"_L1;
    const bool posture = widget.kind == "posture"_L1;
    const bool stopwatch = widget.kind == "stopwatch"_L1;

    m_heading->setVisible(pomodoro || posture);
    m_sessions->setVisible(pomodoro);
    if (pomodoro) {
        m_heading->setText(pomodoroPhase(widget.options.value(WidgetOption::phase, u"work"_s)));
        m_sessions->setText(CountText::of(SectionKit::truncated(widget.number(WidgetOption::sessions, 0)),
                                          u"focus session"_s, u"focus sessions"_s)
                            + u" completed"_s);
    } else if (posture) {
        m_heading->setText(posturePhase(widget.options.value(WidgetOption::phase, u"seated"_s)));
    }
    m_time->setText(
        TimeMath::display(stopwatch ? TimeMath::elapsed(widget, now) : TimeMath::remaining(widget, now)));
    m_durationRow->setVisible(!stopwatch);
    m_skip->setVisible(pomodoro || posture);

    // There is no separate running flag: a non-empty deadline or start time means running.
    const bool running = !widget.options.value(WidgetOption::deadline).isEmpty()
        || !widget.options.value(WidgetOption::started).isEmpty();
    m_start->setText(running ? u"Pause"_s : u"Start"_s);
    // The two labels can differ in width, so the layout is asked to measure the button again.
    m_start->updateGeometry();

    // A running timer is drawn again on every whole second; a frozen test date never moves.
    const bool ticks = running && !m_panel.store().frozenDate();
    // Created only when there is none, so a change during a run neither restarts the ticking nor
    // connects evaluate() twice.
    if (ticks && !m_ticking) {
        m_ticking = std::make_unique<Ticking>(TickCadence::second, TileClock::of(m_panel.store()));
        connect(m_ticking.get(), &Ticking::advanced, this, &TimerSection::evaluate);
    } else if (!ticks) {
        m_ticking.reset();
    }
}
