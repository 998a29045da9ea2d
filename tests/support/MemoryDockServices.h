#pragma once

#include "platform/DisplayList.h"
#include "platform/DockWindowSystem.h"
#include "platform/FullScreenWatcher.h"
#include "platform/PointerMonitor.h"
#include "support/ManualClock.h"
#include "ui/dock/DockController.h"

#include <QHash>
#include <QWindow>

// Displays set by hand.
class MemoryDisplayList : public DisplayList
{
    Q_OBJECT

public:
    using DisplayList::DisplayList;

    QList<DisplayInfo> displays() const override { return m_displays; }
    // Replaces the displays and announces the change.
    void set(QList<DisplayInfo> displays)
    {
        m_displays = std::move(displays);
        Q_EMIT changed();
    }

    // A display of that size with nothing reserved on it.
    static DisplayInfo display(const QString &id, const QRect &geometry,
                               const QString &legacyId = QStringLiteral("0"))
    {
        DisplayInfo info;
        info.id = id;
        info.legacyId = legacyId;
        info.name = QStringLiteral("Display ") + id;
        info.geometry = geometry;
        info.available = geometry;
        return info;
    }

private:
    QList<DisplayInfo> m_displays;
};

// Remembers what was asked of each window.
class MemoryDockWindowSystem : public DockWindowSystem
{
    Q_OBJECT

public:
    bool compositing() const override { return compositor; }
    // A compositor starts or stops.
    void setCompositing(bool running)
    {
        compositor = running;
        Q_EMIT compositingChanged();
    }
    void prepare(QWindow *window) override { prepared.append(window); }
    void reserve(QWindow *window, const std::optional<DockReservation> &reservation) override
    {
        reservations.insert(window, reservation);
    }
    void setVisibleShape(QWindow *window, const std::optional<QPainterPath> &outline) override
    {
        visibleShapes.insert(window, outline);
    }
    void setInputShape(QWindow *window, const std::optional<QRegion> &region) override
    {
        inputShapes.insert(window, region);
    }

    bool compositor = true;
    QList<QWindow *> prepared;
    QHash<QWindow *, std::optional<DockReservation>> reservations;
    QHash<QWindow *, std::optional<QPainterPath>> visibleShapes;
    QHash<QWindow *, std::optional<QRegion>> inputShapes;
};

// A pointer moved by hand.
class MemoryPointerMonitor : public PointerMonitor
{
    Q_OBJECT

public:
    using PointerMonitor::PointerMonitor;

    void setActive(bool active) override { m_active = active; }
    bool isActive() const override { return m_active; }
    QPoint position() const override { return m_position; }

    // Moves the pointer; reported while the monitor is active.
    void moveTo(const QPoint &position)
    {
        m_position = position;
        if (m_active) {
            Q_EMIT moved();
        }
    }

    // Moves the pointer in one jump, as a warp or a tap on a touch screen does: no motion is
    // reported.
    void jumpTo(const QPoint &position) { m_position = position; }

private:
    bool m_active = false;
    QPoint m_position { -1000, -1000 };
};

// Full-screen windows set by hand.
class MemoryFullScreenWatcher : public FullScreenWatcher
{
    Q_OBJECT

public:
    using FullScreenWatcher::FullScreenWatcher;

    QList<QRect> frames() const override { return m_frames; }
    void set(QList<QRect> frames)
    {
        m_frames = std::move(frames);
        Q_EMIT changed();
    }

private:
    QList<QRect> m_frames;
};

// The docks' desktop in memory, with a manual clock.
struct MemoryDockServices
{
    MemoryDisplayList displays;
    MemoryDockWindowSystem windows;
    MemoryPointerMonitor pointer;
    MemoryFullScreenWatcher fullScreen;

    DockServices services(Clock &clock) { return { displays, windows, pointer, fullScreen, clock }; }
};
