#pragma once

#include "services/system/DisplayControls.h"

#include <QWidget>

class Backlight;
class LinkButton;
class QLabel;
class QPushButton;
class QSlider;
class SystemPower;
class SystemSettings;

// The display section of the quick toggles: the built-in panel's brightness slider (or a link
// to the display settings where there is none), the sleep button and the last failure. It
// makes its own controls over the shared backlight and power, and reads them again each time it
// is shown.
class DisplayControlsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sliderSteps = 1000;
    static constexpr int sliderWidth = 170;

    DisplayControlsView(Backlight *backlight, SystemPower *power, SystemSettings *settings = nullptr,
                        QWidget *parent = nullptr);
    ~DisplayControlsView() override;

    DisplayControls &controls() const { return *m_controls; }
    QSlider *slider() const { return m_slider; }
    LinkButton *settingsLink() const { return m_settingsLink; }
    QPushButton *sleepButton() const { return m_sleep; }
    QLabel *errorLabel() const { return m_error; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();

    DisplayControls *m_controls;
    SystemSettings &m_settings;
    QSlider *m_slider;
    LinkButton *m_settingsLink;
    QPushButton *m_sleep;
    QLabel *m_error;
};
