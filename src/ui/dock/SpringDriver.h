#pragma once

#include "model/dock/RevealSpring.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Runs a RevealSpring once per frame of the display its view is on, reporting the spring's
// value as it goes. The frame timer runs only while the spring moves.
class SpringDriver : public QObject
{
    Q_OBJECT

public:
    // view: what is animated; held weakly, it gives the display's refresh rate and tells whether
    // animating is worth it.
    explicit SpringDriver(QWidget *view, QObject *parent = nullptr);

    // Heads for the target. Animates only when asked to and the view is visible on screen;
    // otherwise lands there at once with one changed(). A spring already resting on the target
    // does nothing; a running one turns towards the new target without a jump.
    void animate(double target, SpringPreset preset, bool animated, bool reduceMotion);

    bool isRunning() const { return m_link.isActive(); }
    const RevealSpring &spring() const { return m_spring; }
    // Seconds between frames of the view's display.
    double frameDuration() const;

    // One frame: timestamp in seconds on a monotonic clock. Called by the frame timer.
    void frame(double timestamp);

Q_SIGNALS:
    void changed(double value);

private:
    void stop();

    RevealSpring m_spring;
    QTimer m_link;
    QElapsedTimer m_clock;
    double m_lastTimestamp = 0;
    double m_response = 0.4;
    double m_damping = 1.0;
    QPointer<QWidget> m_view;
};
