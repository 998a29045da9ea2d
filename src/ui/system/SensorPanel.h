#pragma once

#include "platform/AccessoryBattery.h"
#include "platform/AccessorySensors.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The accessory batteries widget's panel: one row per connected accessory that reports its
// battery level, by name, and a Refresh button. The list is read when the panel is shown and on
// Refresh, never on a timer.
class SensorPanel : public QWidget
{
    Q_OBJECT

public:
    // Reads through the sensors, which outlive the panel; without them (no power service on this
    // computer) the list stays empty.
    explicit SensorPanel(AccessorySensors *sensors, QWidget *parent = nullptr);
    ~SensorPanel() override;

    const QList<AccessoryBattery> &batteries() const { return m_batteries; }
    QPushButton *refreshButton() const { return m_refresh; }
    // The rows' name and level labels, in order.
    QList<QLabel *> nameLabels() const;
    QList<QLabel *> levelLabels() const;
    QLabel *emptyLabel() const { return m_empty; }

    // Replaces the list with a fresh reading.
    void refresh();

Q_SIGNALS:
    // A reading was taken and shown.
    void refreshed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> read();
    void rebuild();

    AccessorySensors *m_sensors;
    QList<AccessoryBattery> m_batteries;
    quint64 m_generation = 0;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
    QLabel *m_explanation;
    QPushButton *m_refresh;
};
