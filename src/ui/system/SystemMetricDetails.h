#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class WidgetPanel;

// The panel of every metric widget: the current readings in words and figures, the recent CPU
// history, and a way to the desktop's own system monitor. It draws again whenever the metrics
// publish.
class SystemMetricDetails : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chartHeight = 60;

    explicit SystemMetricDetails(WidgetPanel &panel, QWidget *parent = nullptr);

    // The value labels of the rows, in order: CPU, memory, disk available, battery, download,
    // upload.
    QList<QLabel *> valueLabels() const { return m_values; }
    QPushButton *monitorButton() const { return m_monitor; }
    // Says that no system monitor could be opened, after a press that opened none.
    QLabel *monitorLine() const { return m_monitorLine; }

private:
    void evaluate();
    void openMonitor();

    WidgetPanel &m_panel;
    QList<QLabel *> m_values;
    QWidget *m_chart;
    QPushButton *m_monitor;
    QLabel *m_monitorLine;
};
