#pragma once

#include "platform/DockWindowSystem.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QWidget>
#include <optional>

class DockContentContainer;

// One display's dock window: frameless, never focused, on every desktop above normal windows.
// With a compositor it is translucent, casts a soft shadow that it draws itself in room around
// the dock that takes no clicks, and a hidden dock merely lets clicks through; without one only
// the content's current place is drawn, and a hidden dock is withdrawn once its slide ends.
class DockPanel : public QWidget
{
    Q_OBJECT

public:
    // translucent: drawn with an alpha channel, for a running compositor; fixed for the window's
    // life.
    DockPanel(DockWindowSystem &system, bool translucent, QWidget *parent = nullptr);
    ~DockPanel() override;

    bool isTranslucent() const { return m_translucent; }
    DockContentContainer *container() const { return m_container; }
    // Replaces the content container; the previous one is released (see release()).
    void setContainer(DockContentContainer *container);
    // What the content draws on, in the content's own coordinates; empty means all of it. A
    // window without an alpha channel is cut to it, so that no square corners stand around a
    // rounded dock.
    void setOutline(const QPainterPath &outline);
    const QPainterPath &outline() const { return m_outline; }

    // Puts images straight on the window's pixels at points of its device pixels, past the
    // picture of it Qt keeps (see DockWindowSystem::putImages); imageFormat() is the layout they
    // take, Format_Invalid when the window takes none.
    QImage::Format imageFormat();
    void putImages(const QList<DockWindowSystem::PlacedImage> &images);

    // Hides a dock window or content and deletes it once no popup menu or modal window is open:
    // such a window runs its own event loop inside the code that opened it, which may be the
    // very view going away, and that code resumes in the view when it closes.
    static void release(QWidget *widget);

    // Qt's global coordinates.
    void place(const QRect &frame);
    // Where the dock's frame is now, in Qt's global coordinates: the window less the room for
    // its shadow.
    QRect frame() const;
    // How far the window reaches beyond the dock's frame on every side.
    int shadowRoom() const;
    // A movable dock follows drags on its background and reports them through dragged().
    void setMovable(bool movable) { m_movable = movable; }
    void setReservation(const std::optional<DockReservation> &reservation);
    const std::optional<DockReservation> &reservation() const { return m_reservation; }

    // Brings the dock on screen as far as its reveal allows, or takes it away entirely.
    void orderFront();
    void orderOut();
    bool isFront() const { return m_front; }

    // Shows or hides the content with the dock's spring or at once; a hidden dock takes no clicks.
    void setRevealed(bool revealed, bool animated, bool reduceMotion);
    bool isRevealed() const { return m_revealed; }
    // The content is on screen, at least in part: the dock is ordered in and revealed, or still
    // sliding. Views that cost something while seen (a live video) follow it.
    bool isShown() const { return m_shown; }

Q_SIGNALS:
    // The user moved the window by its background.
    void dragged();
    // isShown() changed.
    void shownChanged(bool shown);
    // The pointer left the window, however it went: also in one jump, which reports no motion.
    void pointerLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateWindow();
    void confirmPlace();
    // The content's shape blurred, as it lies in the window with the content at its top left.
    const QImage &shadow();

    DockWindowSystem &m_system;
    const bool m_translucent;
    DockContentContainer *m_container = nullptr;
    std::optional<DockReservation> m_reservation;
    QPainterPath m_outline;
    std::optional<QPainterPath> m_visibleShape;
    std::optional<QRegion> m_inputShape;
    bool m_front = false;
    bool m_revealed = false;
    bool m_shown = false;
    bool m_movable = false;
    std::optional<QImage::Format> m_imageFormat;
    QImage m_shadow;
    // What the kept shadow was made for: the outline, the content's size and the pixel density.
    QPainterPath m_shadowOutline;
    QSize m_shadowSize;
    double m_shadowDensity = 0;
    // Where the shadow was last drawn, in the window's coordinates.
    QRect m_shadowArea;
    // Where the dock last put its window, in Qt's global coordinates.
    std::optional<QRect> m_frame;
    std::optional<QPoint> m_dragStart;
    QPoint m_dragOrigin;
};
