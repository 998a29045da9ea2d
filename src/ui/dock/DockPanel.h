#pragma once

#include "platform/DockWindowSystem.h"

#include <QPoint>
#include <QWidget>
#include <optional>

class DockContentContainer;

// One display's dock window: frameless, never focused, on every desktop above normal windows.
// With a compositor it is translucent and a hidden dock merely lets clicks through; without one
// only the content's current place is drawn, and a hidden dock is withdrawn once its slide ends.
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
    // Replaces the content container; the previous one is deleted.
    void setContainer(DockContentContainer *container);

    // Qt's global coordinates.
    void place(const QRect &frame);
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

Q_SIGNALS:
    // The user moved the window by its background.
    void dragged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateWindow();

    DockWindowSystem &m_system;
    const bool m_translucent;
    DockContentContainer *m_container = nullptr;
    std::optional<DockReservation> m_reservation;
    std::optional<QRegion> m_visibleShape;
    std::optional<QRegion> m_inputShape;
    bool m_front = false;
    bool m_revealed = false;
    bool m_movable = false;
    std::optional<QPoint> m_dragStart;
    QPoint m_dragOrigin;
};
