#pragma once

#include "model/dock/DockStrut.h"
#include "platform/DockWindowSystem.h"

#include <map>
#include <optional>
#include <xcb/xcb.h>

class QScreen;
class X11Connection;

// Docks on an EWMH window manager: the dock window type, struts, and the shape extension for the
// parts of a window that are drawn and take clicks. These are written on Qt's own connection, in
// order with Qt's requests that create and map the windows; off X11 every call does nothing.
// Follows the compositor through the owner of its manager selection, which XFixes reports on the
// shared X connection as it changes. Struts are measured on the desktop as it is, and again
// whenever RANDR resizes it or Qt's screens change. Images are put on a window with the core
// protocol, whose request carries the pixels, so none waits for the server as Qt's shared-memory
// pictures do.
class X11DockWindowSystem : public DockWindowSystem
{
    Q_OBJECT

public:
    explicit X11DockWindowSystem(X11Connection &x, QObject *parent = nullptr);
    ~X11DockWindowSystem() override;

    bool compositing() const override { return m_compositing; }
    void prepare(QWindow *window) override;
    void reserve(QWindow *window, const std::optional<DockReservation> &reservation) override;
    void setVisibleShape(QWindow *window, const std::optional<QPainterPath> &outline) override;
    void setInputShape(QWindow *window, const std::optional<QRegion> &region) override;
    QImage::Format imageFormat(QWindow *window) override;
    void putImages(QWindow *window, const QList<PlacedImage> &images) override;

private:
    // A window's reservation and the strut last written for it.
    struct Reserved
    {
        DockReservation reservation;
        std::optional<DockStrut> strut;
        QMetaObject::Connection destroyed;
    };

    void watchCompositor(X11Connection &x);
    void watchScreen(QScreen *screen);
    // The desktop as it is now, asked of the server.
    QRect desktop() const;
    // The room to keep on `desktop`, in the server's pixels; none where it would take room from
    // another display.
    static std::optional<DockStrut> strutFor(const DockReservation &reservation, const QRect &desktop);
    void writeStrut(QWindow *window, const std::optional<DockStrut> &strut);
    // The desktop's size or its screens changed: each reservation is measured again, and its
    // strut written where it changed.
    void remeasure();
    // region: in the window's device pixels.
    void setShape(QWindow *window, uint8_t kind, const std::optional<QRegion> &region);
    void setCompositorOwner(xcb_window_t owner);
    // Sends one image, in as many requests as the server's largest takes, unflushed.
    void putImage(xcb_connection_t *c, xcb_window_t id, const QImage &image, const QPoint &at);
    // A graphics context for drawables of that depth, made with the first such window.
    xcb_gcontext_t graphicsContext(xcb_connection_t *c, xcb_window_t window, uint8_t depth);

    X11Connection &m_x;
    // Qt's connection, looked up once: asking Qt for it costs more than a tick's image.
    xcb_connection_t *m_connection = nullptr;
    // The root window's size changes are selected on the shared connection.
    bool m_watchingSize = false;
    std::map<QWindow *, Reserved> m_reserved;
    bool m_shapes = false;
    // Windows with an alpha channel need a visual of depth 32.
    bool m_argb = false;
    bool m_compositing = false;
    std::map<uint8_t, xcb_gcontext_t> m_contexts;
};
