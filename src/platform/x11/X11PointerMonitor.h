#pragma once

#include "platform/PointerMonitor.h"

class X11Connection;

// Sees pointer motion anywhere through XInput 2 raw motion events on the root window of the
// shared X connection. While inactive it selects no events, and while the pointer rests the
// server sends none, so nothing wakes the process.
class X11PointerMonitor : public PointerMonitor
{
    Q_OBJECT

public:
    explicit X11PointerMonitor(X11Connection &x, QObject *parent = nullptr);
    ~X11PointerMonitor() override;

    void setActive(bool active) override;
    bool isActive() const override { return m_active; }
    QPoint position() const override;

    // False when the server offers no XInput 2; the monitor then never reports motion.
    bool isAvailable() const;

private:
    void select(bool motion);
    void noteMotion();

    X11Connection &m_x;
    uint8_t m_opcode = 0;
    bool m_xinput = false;
    bool m_active = false;
    bool m_motionPosted = false;
};
