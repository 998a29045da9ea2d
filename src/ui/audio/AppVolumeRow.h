#pragma once

#include "services/audio/AudioProcessEntry.h"

#include <QWidget>

class ApplicationAudio;
class QAbstractButton;
class QLabel;
class QPushButton;
class QSlider;
class SymbolPushButton;

// One app of the app volume panel: its name and the button that takes it under control or
// gives it back and, while it is controlled, its mute button, volume slider and percentage.
// Every control calls the controller at once; the row shows what the controller publishes.
class AppVolumeRow : public QWidget
{
    Q_OBJECT

public:
    // Heights of a row with one line and with two, and the space the list gives each row with
    // the gap below it.
    static constexpr int plainHeight = 42;
    static constexpr int controlledHeight = 78;
    static constexpr int plainSpan = 54;
    static constexpr int controlledSpan = 90;

    AppVolumeRow(ApplicationAudio &audio, const AudioProcessEntry &process, QWidget *parent = nullptr);

    const AudioProcessEntry &process() const { return m_process; }
    bool isControlled() const;
    // Shows the controller's volume for the app.
    void updateVolume();

    QLabel *nameLabel() const { return m_name; }
    QPushButton *controlButton() const { return m_control; }
    SymbolPushButton *muteButton() const { return m_mute; }
    QSlider *slider() const { return m_slider; }
    QLabel *percentLabel() const { return m_percent; }

    // The volume as a whole percentage, cut towards zero: 0.996 is "99%".
    static QString percent(double volume);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ApplicationAudio &m_audio;
    AudioProcessEntry m_process;
    QLabel *m_name;
    QPushButton *m_control;
    QWidget *m_second;
    SymbolPushButton *m_mute;
    QSlider *m_slider;
    QLabel *m_percent;
};
