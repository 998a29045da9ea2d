#pragma once

#include <QWidget>

class AudioDevices;
class MicrophoneLevel;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class SoundMedia;
class SystemSettings;

// The default audio devices: per direction a picker, the default device's volume with its
// percentage (or a note that only its own controls work) and a mute button. The microphone form
// (inputOnly) shows only the input, with a live level the user starts and stops. Failures show
// in orange above the button that opens the sound settings.
class AudioDevicesPanel : public QWidget
{
    Q_OBJECT

public:
    // Without `media`, the meter uses the sound module; `media` must outlive the panel.
    AudioDevicesPanel(AudioDevices &devices, bool inputOnly, SystemSettings *settings = nullptr,
                      SoundMedia *media = nullptr, QWidget *parent = nullptr);
    ~AudioDevicesPanel() override;

    // The panel's own meter, stopped whenever the panel leaves the screen.
    MicrophoneLevel &meter() const { return *m_meter; }

    // One direction's controls.
    struct Section
    {
        bool input = false;
        QLabel *heading = nullptr;
        QLabel *empty = nullptr;
        // The picker's label beside it: "Microphone" or "Speakers".
        QLabel *pickerLabel = nullptr;
        QComboBox *picker = nullptr;
        QWidget *volumeRow = nullptr;
        QSlider *slider = nullptr;
        QLabel *percent = nullptr;
        QLabel *hardwareNote = nullptr;
        QPushButton *mute = nullptr;
    };
    const Section &section(bool input) const { return input ? m_input : m_output; }
    QPushButton *meterButton() const { return m_meterButton; }
    QProgressBar *levelBar() const { return m_levelBar; }
    QLabel *devicesError() const { return m_devicesError; }
    QLabel *meterError() const { return m_meterError; }
    // The line between output and input; null in the microphone form.
    QWidget *divider() const { return m_divider; }

    // "75%": the volume in whole percent, cut towards zero.
    static QString percent(float volume);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build(Section &section, class QVBoxLayout &layout);
    void evaluate();
    void evaluate(Section &section);
    void evaluateMeter();
    // The persistent identifier of the default input; null while none is listed.
    QString defaultInput() const;
    void stopWatching();

    AudioDevices &m_devices;
    SystemSettings &m_settings;
    MicrophoneLevel *m_meter = nullptr;
    Section m_output;
    Section m_input;
    QProgressBar *m_levelBar = nullptr;
    QPushButton *m_meterButton = nullptr;
    QLabel *m_devicesError = nullptr;
    QLabel *m_meterError = nullptr;
    QWidget *m_divider = nullptr;
    // The persistent identifier of the default input the meter measures.
    QString m_shownInput;
    // Whether this panel holds the devices watched (while it is shown).
    bool m_watching = false;
};
