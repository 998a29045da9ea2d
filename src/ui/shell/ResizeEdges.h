#pragma once

#include <QObject>

class QWidget;

// A window without a frame that the user may still resize: thin grips along the inside of its
// edges and in its corners, above its content, show the resize cursor and hand a drag to the
// window manager, as a frame's edges do (_NET_WM_MOVERESIZE on X11). The rest of the window is
// left to the window: a drag there moves it where it says so.
class ResizeEdges : public QObject
{
    Q_OBJECT

public:
    // An edge's grip, this deep into the window.
    static constexpr int edgeDepth = 6;
    // A corner's grip, this wide and tall: deep enough to reach inside a rounded corner.
    static constexpr int cornerSide = 20;

    // Follows the top-level `window` from now on, as its child.
    static void follow(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ResizeEdges(QWidget *window);
    void place();

    QWidget *m_window;
    QList<QWidget *> m_grips;
};
