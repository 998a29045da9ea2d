#pragma once

#include "platform/DockWindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

// Docks on an EWMH window manager: the dock window type, struts, and the shape extension for the
// parts of a window that are drawn and take clicks. Works on Qt's own connection; off X11 every
// call does nothing. Follows the compositor through the owner of its manager selection, which
// XFixes reports as it changes.
class X11DockWindowSystem : public DockWindowSystem, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11DockWindowSystem(QObject *parent = nullptr);
    ~X11DockWindowSystem() override;

    bool compositing() const override { return m_compositing; }
    void prepare(QWindow *window) override;
    void reserve(QWindow *window, const std::optional<DockReservation> &reservation) override;
    void setVisibleShape(QWindow *window, const std::optional<QPainterPath> &outline) override;
    void setInputShape(QWindow *window, const std::optional<QRegion> &region) override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // region: in the window's device pixels.
    void setShape(QWindow *window, uint8_t kind, const std::optional<QRegion> &region);
    void setCompositorOwner(xcb_window_t owner);

    bool m_shapes = false;
    // Windows with an alpha channel need a visual of depth 32.
    bool m_argb = false;
    xcb_atom_t m_compositorSelection = XCB_ATOM_NONE;
    // The first event number of XFixes; 0 when the server lacks it.
    uint8_t m_xfixesEvent = 0;
    bool m_compositing = false;
};
