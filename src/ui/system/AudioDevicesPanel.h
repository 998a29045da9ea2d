#pragma once

#include <QWidget>

class AudioDevices;
class QLabel;
class SystemSettings;

// The audio devices in use: the output device (unless inputOnly), the input device, and a
// link to the sound settings, where devices are chosen.
class AudioDevicesPanel : public QWidget
{
    Q_OBJECT

public:
    AudioDevicesPanel(AudioDevices &devices, bool inputOnly, SystemSettings *settings = nullptr,
                      QWidget *parent = nullptr);

    QLabel *outputLabel() const { return m_output; }
    QLabel *inputLabel() const { return m_input; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();

    AudioDevices &m_devices;
    SystemSettings &m_settings;
    QLabel *m_output = nullptr;
    QLabel *m_input = nullptr;
};
