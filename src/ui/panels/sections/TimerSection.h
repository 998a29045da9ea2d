#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class Ticking;
class WidgetPanel;

// A countdown, stopwatch, pomodoro, posture or exercise timer: the time in large digits, the
// length in minutes, Start or Pause, Reset and, for the routines, Skip Phase. The timer's
// state lives in the widget's options; the section redraws every second while it runs.
class TimerSection : public QWidget
{
    Q_OBJECT

public:
    explicit TimerSection(WidgetPanel &panel, QWidget *parent = nullptr);
    ~TimerSection() override;

    QLineEdit *minutesField() const { return m_minutes; }
    QLabel *timeLabel() const { return m_time; }
    QLabel *headingLabel() const { return m_heading; }
    QLabel *sessionsLabel() const { return m_sessions; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *skipButton() const { return m_skip; }
    QWidget *durationRow() const { return m_durationRow; }

    // Stores the typed length and resets the timer in one change, or reports a refused length
    // in the store's error.
    void changeDuration();
    // Ends the current phase of a pomodoro or posture routine now.
    void skipPhase();

    // What the pomodoro's phase is called: "Focus", "Long break" or "Short break".
    static QString pomodoroPhase(const QString &phase);
    // The posture phase with each word capitalised: "Seated".
    static QString posturePhase(const QString &phase);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();
    void prefill();

    WidgetPanel &m_panel;
    QLabel *m_heading;
    QLabel *m_sessions;
    QLabel *m_time;
    QWidget *m_durationRow;
    QLineEdit *m_minutes;
    QPushButton *m_start;
    QPushButton *m_skip;
    std::unique_ptr<Ticking> m_ticking;
    bool m_shown = false;
};
