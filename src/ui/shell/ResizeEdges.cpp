/*
 * Lines the inside of a window's border with eight child widgets and turns a left press on one
 * into a resize that the window manager runs. The constructor makes the grips once; from then on
 * an event filter on the window has place() work out their geometry again from the window's
 * current size. The follower and its grips are children of the window and are deleted with it.
 */
#include "ui/shell/ResizeEdges.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// One edge or corner: takes a press there and lets the window manager resize the window.
class ResizeGrip : public QWidget
{
public:
    ResizeGrip(Qt::Edges edges, QWidget *window)
        : QWidget(window)
        , m_edges(edges)
    {
        setObjectName(QStringLiteral("resize grip"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(cursorFor(edges));
        setAttribute(Qt::WA_NoSystemBackground);
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The resize needs a native window and a platform that agrees to start it; otherwise the
        // press gets QWidget's default handling, which lets it pass on to the window beneath.
        if (event->button() == Qt::LeftButton && window()->windowHandle()
            && window()->windowHandle()->startSystemResize(m_edges)) {
            return;
        }
        QWidget::mousePressEvent(event);
    }

private:
    static Qt::CursorShape cursorFor(Qt::Edges edges)
    {
        if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge)) {
            return Qt::SizeFDiagCursor;
        }
        if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge)) {
            return Qt::SizeBDiagCursor;
        }
        return edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    Qt::Edges m_edges;
};

} // namespace

void ResizeEdges::follow(QWidget *window)
{
    new ResizeEdges(window);
}

ResizeEdges::ResizeEdges(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    for (const Qt::Edges edges :
         { Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
           Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
           Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge }) {
        m_grips.append(new ResizeGrip(edges, window));
    }
    // Installed once the grips exist, so their own ChildAdded events do not run place() over a
    // half-filled list.
    window->installEventFilter(this);
    place();
}

bool ResizeEdges::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        // A child added later would stack above the grips, so they are raised again.
        case QEvent::ChildAdded:
        case QEvent::LayoutRequest:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// For a window of 820 by 620 the right edge's grip stands at (814, 20), 6 wide and 580 tall,
// between two corners of 20 each. Under 40 in a direction the length is held at 0 instead of going
// negative.
void ResizeEdges::place()
{
    const int width = m_window->width();
    const int height = m_window->height();
    for (QWidget *widget : std::as_const(m_grips)) {
        auto *grip = static_cast<ResizeGrip *>(widget);
        const Qt::Edges edges = grip->edges();
        const bool corner
            = (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
        if (corner) {
            grip->setGeometry(edges & Qt::LeftEdge ? 0 : width - cornerSide,
                              edges & Qt::TopEdge ? 0 : height - cornerSide, cornerSide, cornerSide);
        } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
            grip->setGeometry(edges & Qt::LeftEdge ? 0 : width - edgeDepth, cornerSide, edgeDepth,
                              std::max(0, height - 2 * cornerSide));
        } else {
            grip->setGeometry(cornerSide, edges & Qt::TopEdge ? 0 : height - edgeDepth,
                              std::max(0, width - 2 * cornerSide), edgeDepth);
        }
        // Above whatever the window holds, the content included.
        grip->raise();
    }
}
