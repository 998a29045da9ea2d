#pragma once

#include "platform/PointerMonitor.h"

#include <QString>
#include <memory>

class QSocketNotifier;

// Sees pointer motion anywhere through XInput 2 raw motion events on the root window, on a
// connection of its own. While inactive it selects no events, and while the pointer rests the
// server sends none, so nothing wakes the process.
class X11PointerMonitor : public PointerMonitor
{
    Q_OBJECT

public:
    // display: the X display to connect to; empty means $DISPLAY.
    explicit X11PointerMonitor(const QString &display = {}, QObject *parent = nullptr);
    ~X11PointerMonitor() override;

    void setActive(bool active) override;
    bool isActive() const override { return m_active; }
    QPoint position() const override;

    // False when the server offers no XInput 2; the monitor then never reports motion.
    bool isAvailable() const;

private:
    struct Connection;

    void select(bool motion);
    void readEvents();

    std::unique_ptr<Connection> m_x;
    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
};
