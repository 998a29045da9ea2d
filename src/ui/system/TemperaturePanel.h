#pragma once

#include "platform/system/ThermalZones.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class SystemTemperature;
class WidgetPanel;

// The panel of the temperature widgets: the history chart at a larger size, one line on where
// the figure comes from (or, without one, how hot the machine runs), and a Refresh button. It
// reads the sensors each time it is shown.
class TemperaturePanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chartFrameHeight = 100;

    explicit TemperaturePanel(SystemTemperature &sensor, QWidget *parent = nullptr);
    explicit TemperaturePanel(WidgetPanel &panel, QWidget *parent = nullptr);

    QLabel *captionLabel() const { return m_caption; }
    QPushButton *refreshButton() const { return m_refresh; }

    // The caption: the sensors averaged, or the thermal state when there is no figure.
    static QString caption(std::optional<double> celsius, int sensorCount, ThermalState state);
    static QString thermalWord(ThermalState state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();

    SystemTemperature &m_sensor;
    QLabel *m_caption;
    QPushButton *m_refresh;
};
