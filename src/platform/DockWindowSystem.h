#pragma once

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QRect>
#include <QRegion>
#include <optional>

class QWindow;

// The band a dock keeps other windows out of (the dock and the gap windows keep from it), in
// Qt's global coordinates, and the edge of its display the dock stands on.
struct DockReservation
{
    QRect band;
    bool top = false;

    bool operator==(const DockReservation &) const = default;
};

// What the window system does for a dock's window beyond what Qt offers.
class DockWindowSystem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True while a compositor runs and windows can have an alpha channel: only then can a window
    // be see-through.
    virtual bool compositing() const = 0;
    // Makes a created, not yet shown window a dock: on every desktop, above normal windows,
    // skipped by taskbars and pagers. The window manager forgets this when the window is hidden,
    // so it is asked before each showing.
    virtual void prepare(QWindow *window) = 0;
    // Keeps other windows clear of the dock's band, where that takes room from its own display
    // only; none lifts the reservation.
    virtual void reserve(QWindow *window, const std::optional<DockReservation> &reservation) = 0;
    // The part of the window that is drawn, as an outline in its own coordinates; none draws all
    // of it. An empty outline draws nothing while the window stays mapped.
    virtual void setVisibleShape(QWindow *window, const std::optional<QPainterPath> &outline) = 0;
    // The part of the window that takes clicks; none takes them everywhere, an empty region
    // nowhere.
    virtual void setInputShape(QWindow *window, const std::optional<QRegion> &region) = 0;

    // The pixel layout of images that putImage takes for the window; Format_Invalid when it takes
    // none (the default). May ask the window system and wait for its answer: ask once per window.
    virtual QImage::Format imageFormat(QWindow *window)
    {
        Q_UNUSED(window);
        return QImage::Format_Invalid;
    }
    // An image and where its top-left corner goes, in the window's device pixels.
    struct PlacedImage
    {
        QImage image;
        QPoint at;
    };
    // Puts images of imageFormat on the window, in one message to the window system, in order
    // with the toolkit's own drawing but past the picture of the window the toolkit keeps: that
    // picture still holds what it held there, and the caller has the toolkit draw it again before
    // it shows that part. Nothing waits for the window system.
    virtual void putImages(QWindow *window, const QList<PlacedImage> &images)
    {
        Q_UNUSED(window);
        Q_UNUSED(images);
    }

Q_SIGNALS:
    // A compositor started or stopped: what compositing() says has changed.
    void compositingChanged();
};
