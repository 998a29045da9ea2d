#pragma once

#include <QObject>
#include <QRect>
#include <functional>

class QScreen;

// Tells its owner that a display came or went, or changed its size or free area, so that a
// window the owner placed on a display that went, or beyond the edge of one that shrank, can be
// brought back. Told once per pass of the event loop, after Qt has given the windows of a display
// that went to one that remains.
class DisplayWatch : public QObject
{
    Q_OBJECT

public:
    DisplayWatch(QObject &owner, std::function<void()> changed);

    // Whether one display holds the whole frame (Qt's global coordinates).
    static bool holdsWhole(const QRect &frame);
    // The display that holds the most of the frame; the primary one when none holds any of it,
    // none without displays.
    static QScreen *holdingMost(const QRect &frame);

private:
    void follow(QScreen *screen);
    void schedule();

    std::function<void()> m_changed;
    bool m_pending = false;
};
