/*
 * Sets the action picked from what the source offers before accepting, and ignores the event when
 * there is none.
 */
#include "ui/dock/CopyDrop.h"

#include "model/dock/DropRouting.h"

#include <QDropEvent>

namespace CopyDrop {

bool take(QDropEvent *event)
{
    const std::optional<Qt::DropAction> action = DropRouting::acceptedAction(event->possibleActions());
    if (!action) {
        event->ignore();
        return false;
    }
    event->setDropAction(*action);
    event->accept();
    return true;
}

} // namespace CopyDrop
