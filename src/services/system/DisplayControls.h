#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class Backlight;
class SystemPower;

// The built-in panel's brightness and sleep, for the display section of the quick toggles.
// Changes go out one at a time: while the panel answers one, only the latest of the values
// that follow is kept and sent next, so a dragged slider never queues up a backlog. Main
// thread only.
class DisplayControls : public QObject
{
    Q_OBJECT

public:
    // The backlight and the power of this computer, which outlive the controls; a missing one is
    // a control this computer does not offer. Reads nothing yet.
    DisplayControls(Backlight *backlight, SystemPower *power, QObject *parent = nullptr);
    ~DisplayControls() override;

    // 0 to 1; none when the built-in panel's brightness cannot be read (no built-in panel).
    const std::optional<float> &brightness() const { return m_brightness; }
    // The last failure; empty when there is none.
    const QString &error() const { return m_error; }

    // Reads which backlight is the built-in panel's and its level again. Leaves error() alone.
    void refresh();
    // Asks the built-in panel to take the level, held within 0 to 1; the outcome shows later.
    void set(float value);
    // Puts this computer to sleep; a refusal shows in error().
    void sleep();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> send(double value);
    QCoro::Task<> askSleep();

    Backlight *m_backlight;
    SystemPower *m_power;
    std::optional<float> m_brightness;
    QString m_error;
    // The backlight the level belongs to, as of the last refresh.
    QString m_device;
    bool m_writing = false;
    std::optional<double> m_pending;
};
