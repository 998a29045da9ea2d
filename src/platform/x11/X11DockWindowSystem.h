#pragma once

#include "platform/DockWindowSystem.h"

// Docks on an EWMH window manager: the dock window type, struts, and the shape extension for the
// parts of a window that are drawn and take clicks. Works on Qt's own connection; off X11 every
// call does nothing.
class X11DockWindowSystem : public DockWindowSystem
{
public:
    X11DockWindowSystem();

    bool compositing() const override;
    void prepare(QWindow *window) override;
    void reserve(QWindow *window, const std::optional<DockReservation> &reservation) override;
    void setVisibleShape(QWindow *window, const std::optional<QRegion> &region) override;
    void setInputShape(QWindow *window, const std::optional<QRegion> &region) override;

private:
    void setShape(QWindow *window, uint8_t kind, const std::optional<QRegion> &region);

    bool m_shapes = false;
};
