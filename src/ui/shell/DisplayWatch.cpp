/*
 * Funnels screen additions, removals and geometry changes through one zero-delay timer into the
 * owner's callback, which can use the static helpers to judge a frame against the current screens.
 */
#include "ui/shell/DisplayWatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>

// Being the owner's child, the watch and any pending call end with it; `changed` must not be
// empty.
DisplayWatch::DisplayWatch(QObject &owner, std::function<void()> changed)
    : QObject(&owner)
    , m_changed(std::move(changed))
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        follow(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        follow(screen);
        schedule();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DisplayWatch::schedule);
}

bool DisplayWatch::holdsWhole(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // A frame straddling two displays fails, even when fully visible.
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&frame](const QScreen *screen) { return screen->geometry().contains(frame); });
}

QScreen *DisplayWatch::holdingMost(const QRect &frame)
{
    QScreen *most = nullptr;
    qint64 largest = 0;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const QRect shared = screen->geometry() & frame;
        const qint64 area = qint64(shared.width()) * shared.height();
        // No overlap gives area 0 and never wins; a tie keeps the earlier screen. With 200x400 on
        // one and 400x400 on the next, 160000 beats 80000.
        if (area > largest) {
            largest = area;
            most = screen;
        }
    }
    return most ? most : QGuiApplication::primaryScreen();
}

void DisplayWatch::follow(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &DisplayWatch::schedule);
    connect(screen, &QScreen::availableGeometryChanged, this, &DisplayWatch::schedule);
}

void DisplayWatch::schedule()
{
    if (m_pending) {
        return;
    }
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a change arising during the callback schedules another call.
        m_pending = false;
        m_changed();
    });
}
