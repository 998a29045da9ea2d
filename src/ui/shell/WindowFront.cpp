#include "ui/shell/WindowFront.h"

#include <QWidget>

namespace WindowFront {

void bring(QWidget *window)
{
    if (!window) {
        return;
    }
    // Showing a minimised window leaves it minimised: asked for, it comes back first.
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowFront
