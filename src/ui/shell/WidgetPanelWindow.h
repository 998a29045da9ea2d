#pragma once

#include "model/configuration/DockWidget.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

class AppStore;
class PanelNotice;
class PanelPresentation;
class WidgetPanel;

// The floating window of one widget's panel: 390 points wide, opened beside the pointer,
// growing out of it, and kept as tall as its content wants within 200 to 610 points and the
// screen. It has no title bar: the user moves it by the panel's top area, as by a title bar.
// Every opening builds a new window; a closed one is kept until it is replaced. It closes
// with its close button, Escape, the next panel, an editor or its own content, and stays while
// the user works in another window: a key copied from elsewhere, a sign-in in the browser or a
// file dragged in from the file manager all come back to it. When its display goes, or shrinks
// from under it, it moves into the visible frame of a display that holds it.
class WidgetPanelWindow : public QWidget
{
    Q_OBJECT

public:
    WidgetPanelWindow(AppStore &store, const DockWidget &widget, QWidget *parent = nullptr);
    ~WidgetPanelWindow() override;

    WidgetPanel &panel() const { return *m_panel; }
    PanelPresentation &presentation() const { return *m_presentation; }
    // The store's message, shown at the panel's foot when it comes while the panel is open.
    PanelNotice &notice() const { return *m_notice; }

    // Places the window at the pointer (Qt's global coordinates, between whole points where the
    // screen has more than one pixel per point) on the screen it is on, brings it forward and
    // lets it grow out of the pointer. topDock: the dock stands at the top edge,
    // so the panel hangs from the top of the screen rather than standing above the pointer.
    // reduceMotion: the desktop asks for less motion, so the panel only fades in.
    void present(const QPointF &pointer, bool topDock, bool reduceMotion = false);
    // Fits the height to the content now; a change of half a point or less is left alone. The
    // bottom edge stays where it is.
    void fit();
    // How tall the content wants to be.
    double fittingHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void scheduleFit();
    // Moves a panel no display holds whole into the visible frame of the one that holds the most
    // of it, and fits it to that frame.
    void keepOnDisplays();
    // Moves the window to a frame in Qt's coordinates, to the screen's pixel: between whole points
    // where the screen has more than one pixel per point.
    void place(const QRectF &frame);
    // Where the window stands, as last placed: between whole points where the screen has more
    // than one pixel per point, unless it was moved since.
    QRectF frame() const;
    // The first control of the panel, in keyboard order, that takes typed text; none when there is
    // none.
    QWidget *firstField() const;

    QWidget *m_host;
    WidgetPanel *m_panel;
    PanelPresentation *m_presentation;
    PanelNotice *m_notice;
    bool m_resizePending = false;
    QRectF m_frame;
};
