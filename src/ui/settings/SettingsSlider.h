#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QSlider;

// A labelled slider of the settings: the label, a slider over a range of doubles and the value's
// readout (SliderReadout) in one row. The slider moves in a thousand steps across the range, so
// a drag reports every step it passes; the readout shows the value it was last given, and
// follows the drag when that value is written back.
class SettingsSlider : public QWidget
{
    Q_OBJECT

public:
    enum class Frames
    {
        // The label and the readout in frames of a fixed width, so that rows line up.
        fixed,
        // Each as wide as its text, the slider taking the rest.
        natural,
    };

    SettingsSlider(const QString &label, double minimum, double maximum, const QString &suffix,
                   QWidget *parent = nullptr, Frames frames = Frames::fixed);

    double value() const { return m_value; }
    // Shows the value without reporting it; the handle stops at the ends of the range. While the
    // slider is being dragged only the readout changes, so the drag goes on where the pointer is.
    void setValue(double value);

    QSlider *slider() const { return m_slider; }
    QLabel *readout() const { return m_readout; }

Q_SIGNALS:
    // The user moved the slider: on every step of a drag, a key press or a click on its track.
    void valueMoved(double value);

private:
    double valueAt(int step) const;
    int stepOf(double value) const;
    void showValue(double value);

    double m_minimum;
    double m_maximum;
    QString m_suffix;
    double m_value;
    QSlider *m_slider;
    QLabel *m_readout;
};
