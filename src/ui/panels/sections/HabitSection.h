#pragma once

#include <QWidget>

class HabitHistory;
class QLabel;
class QPushButton;
class WidgetPanel;

// A daily habit: its title, the current streak, the last seven days and the button that marks
// today done or open again.
class HabitSection : public QWidget
{
    Q_OBJECT

public:
    explicit HabitSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    QLabel *streakLabel() const { return m_streak; }
    QLabel *titleLabel() const { return m_title; }

    // Marks today done, or open again when it was done.
    void toggleToday();

private:
    void evaluate();

    WidgetPanel &m_panel;
    QLabel *m_title;
    QLabel *m_streak;
    HabitHistory *m_history;
    QPushButton *m_button;
};
