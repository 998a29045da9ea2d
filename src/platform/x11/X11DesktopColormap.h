#pragma once

#include <QObject>

// Qt gives each of its windows a colormap of its own, also a window whose visual is the root
// window's. A window manager installs the colormap of the window it focuses, and the server then
// tells every window on the desktop's default colormap that it lost its colormap: one event for
// each window on the desktop, which the window manager reads, with every focus change into or out
// of this program, and the server answers no one else meanwhile. Installed on the application,
// this gives each top-level window that shares the root window's visual the desktop's default
// colormap instead, which stays installed; a window with a visual of its own (one with an alpha
// channel) keeps Qt's. Off X11 it does nothing.
class X11DesktopColormap : public QObject
{
    Q_OBJECT

public:
    explicit X11DesktopColormap(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
