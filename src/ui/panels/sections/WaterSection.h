#pragma once

#include <QWidget>

class ProgressBar;
class QLabel;
class WidgetPanel;

// Glasses drunk today against the widget's goal, with a glass to add and a reset for today.
class WaterSection : public QWidget
{
    Q_OBJECT

public:
    explicit WaterSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // The count line, "3 / 8 glasses", and the bar's fill, for a count and an unrounded goal.
    static QString countLine(qint64 count, double goal);
    static double fill(qint64 count, double goal);

    QLabel *countLabel() const { return m_count; }
    ProgressBar *bar() const { return m_bar; }

private:
    void evaluate();
    void resetToday();

    WidgetPanel &m_panel;
    QLabel *m_count;
    ProgressBar *m_bar;
};
