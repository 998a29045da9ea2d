#pragma once

#include <QWidget>

class AudioDevices;
class AudioDevicesPanel;
class Backlight;
class DisplayControlsView;
class QLabel;
class QPushButton;
class RadioService;
class SystemPower;
class SystemSettings;
class ToggleSwitch;

// The quick toggles widget's panel: Wi-Fi and Bluetooth with their state and the connected
// devices, links to the Bluetooth and notification settings, then the display controls and
// the audio devices. It keeps no state: every control shows what the services publish.
class QuickTogglesPanel : public QWidget
{
    Q_OBJECT

public:
    // The display section works the backlight and power, which outlive the panel; either may be
    // missing where this computer does not offer it.
    QuickTogglesPanel(RadioService &radio, AudioDevices &audio, Backlight *backlight, SystemPower *power,
                      SystemSettings *settings = nullptr, QWidget *parent = nullptr);

    ToggleSwitch *wifiSwitch() const { return m_wifiSwitch; }
    QLabel *wifiUnavailable() const { return m_wifiUnavailable; }
    QLabel *networkLabel() const { return m_network; }
    ToggleSwitch *bluetoothSwitch() const { return m_bluetoothSwitch; }
    // In the switch's place while the power cannot be set: reads Bluetooth again.
    QPushButton *accessButton() const { return m_access; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *errorLabel() const { return m_error; }
    DisplayControlsView *displayControls() const { return m_display; }

    // The status line: the Bluetooth state, then " · " and the connected devices' names.
    static QString statusLine(const QString &state, const QStringList &devices);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();

    RadioService &m_radio;
    SystemSettings &m_settings;
    ToggleSwitch *m_wifiSwitch;
    QLabel *m_wifiUnavailable;
    QLabel *m_network;
    ToggleSwitch *m_bluetoothSwitch;
    QPushButton *m_access;
    QLabel *m_status;
    QLabel *m_error;
    DisplayControlsView *m_display;
};
