#pragma once

#include "services/system/ProcessUsage.h"

#include <QList>
#include <QWidget>

class ProcessMonitor;
class QAbstractButton;
class QLabel;
class WidgetPanel;

// The panel of the process widget: a "Sort by" switch between CPU and RAM, the first twelve
// processes in that order, and the monitor's message. It asks for a sample each time it is
// shown; the switch only sorts the latest sample again. A new panel sorts by CPU.
class ProcessUsagePanel : public QWidget
{
    Q_OBJECT

public:
    // Rows the panel shows.
    static constexpr int panelRows = 12;

    explicit ProcessUsagePanel(ProcessMonitor &monitor, QWidget *parent = nullptr);
    explicit ProcessUsagePanel(WidgetPanel &panel, QWidget *parent = nullptr);

    bool sortsByMemory() const { return m_memory; }
    // The rows drawn now, in order.
    QList<ProcessUsage> shownRows() const;

    QAbstractButton *cpuButton() const { return m_cpu; }
    QAbstractButton *ramButton() const { return m_ram; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *footnoteLabel() const { return m_footnote; }
    QWidget *rowsView() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();

    ProcessMonitor &m_monitor;
    bool m_memory = false;
    QAbstractButton *m_cpu;
    QAbstractButton *m_ram;
    QLabel *m_empty;
    QWidget *m_rows;
    QLabel *m_footnote;
};
