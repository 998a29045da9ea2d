#pragma once

#include <QList>
#include <QUrl>

class DockView;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

// What a dock view does with what is dragged onto it. Files dropped on the row go where the tile
// under them sends them (a folder tile copies them in, a sharing tile sends them), elsewhere to
// the shelf; files dropped beside the row go to the shelf. A widget's card (from the library or
// another program) dropped anywhere on the dock joins the active profile at its end. Whatever
// the source proposes, the dock takes a copy (or a link), never a move: the original stays.
class DockDrops
{
public:
    explicit DockDrops(DockView &view);

    void enter(QDragEnterEvent *event);
    void move(QDragMoveEvent *event);
    void drop(QDropEvent *event);

private:
    void dropFiles(const QList<QUrl> &urls, double rowX);

    DockView &m_view;
};
