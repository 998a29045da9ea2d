#pragma once

#include "ui/dock/DockRowLayout.h"

#include <QList>
#include <QPointF>
#include <QUrl>
#include <optional>

class DockView;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

// What a dock view does with what is dragged onto it. Files dropped on the row go where the tile
// under them sends them (a folder tile copies them in, a sharing tile sends them), elsewhere to
// the shelf; files dropped beside the row go to the shelf. A widget's card (from the library or
// another program) opens room between the tiles where the pointer is while it is carried over
// the row, and lands there when dropped; dropped beside the row it joins at the end. Whatever the
// source proposes, the dock takes a copy (or a link), never a move: the original stays.
class DockDrops
{
public:
    explicit DockDrops(DockView &view);

    void enter(QDragEnterEvent *event);
    void move(QDragMoveEvent *event);
    void leave();
    void drop(QDropEvent *event);

private:
    // The room a card asks for at a point of the view: none away from the row.
    std::optional<DockRowLayout::Gap> gapAt(const QPointF &point) const;
    void dropFiles(const QList<QUrl> &urls, double rowX);
    // Adds a copy of the card to the dock, at a place of the row when one is given.
    void addCard(const DockWidget &card, std::optional<int> index);

    DockView &m_view;
    // How wide the card carried over the dock is, while one is.
    std::optional<double> m_cardWidth;
};
