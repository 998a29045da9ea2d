#pragma once

#include "platform/DockWindowSystem.h"
#include "ui/dock/OnScreenPictures.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QUuid>

class DockPainter;
class DockView;
class QWindow;

// Draws the tiles of a dock view whose content changed since the last pass: a burst of changes
// once, a tick's as the tick ends, straight on the window where they rest alone, through Qt
// otherwise. Drawing into the picture of the window Qt keeps would first wait for the X server to
// let go of the pixels sent there last (a round trip, which wakes the program twice more on each
// tick of a seconds hand).
class TickDrawing : public QObject
{
    Q_OBJECT

public:
    // A child of the view.
    TickDrawing(DockView &view, DockPainter &painter);

    // A tile's content changed: it is drawn again after the events at hand, or as the tick ends.
    void tileChanged(const QUuid &widget);
    // The tile clock's tick ended: what it changed is drawn now.
    void tickEnded();
    // Qt draws the window: what was put on it is no longer what it shows.
    void forget() { m_onScreen.forget(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawChangedTiles();
    // Draws the widget's pixels, which hold nothing but tiles at rest, straight on the dock's
    // window. False, drawing nothing, where the window takes no pictures that way or the region
    // holds more. What to put on the window joins `images`, sent at once.
    bool drawOnScreen(const QRect &pixels, QList<DockWindowSystem::PlacedImage> &images);

    DockView &m_view;
    DockPainter &m_painter;
    // Tiles changed since the last pass, and whether a pass is on its way.
    QList<QRect> m_changedTiles;
    bool m_drawPosted = false;
    // Drawn on the window but perhaps not into Qt's picture of it since, which an uncovered window
    // shows: drawn again there when the window is uncovered.
    QRegion m_behind;
    QPointer<QWindow> m_exposures;
    OnScreenPictures m_onScreen;
};
