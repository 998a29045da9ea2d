#pragma once

#include "ui/shell/MenuBarPanelView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

class AppStore;
class QAction;
class QWidget;

// Owns the panel that drops down from the status item: builds it afresh on every showing,
// places it under the item, grows it in, and hides it on Escape, on a click outside it, when
// asked, or when its display goes. The panel takes the keyboard while it is open without raising the
// program's windows.
class MenuBarPanel : public QObject
{
    Q_OBJECT

public:
    explicit MenuBarPanel(QObject *parent = nullptr);
    ~MenuBarPanel() override;

    // `item`: the status item's area on the screen; empty when the desktop does not tell, and
    // then the panel hangs from the pointer.
    void show(const QRect &item, AppStore &store);
    void hide();
    bool isShowing() const { return m_showing; }
    // The status item was clicked: hides a shown panel, else shows it. A click on the item that
    // itself closed the panel a moment ago (the outside click) leaves it closed.
    void toggle(const QRect &item, AppStore &store);

    // The window, once it was shown.
    QWidget *window() const { return m_window; }
    // The view of the current showing, none before the first.
    MenuBarPanelView *view() const;

    // The desktop asks for less motion: the panel then only fades in.
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }
    // The application's keys, given to the panel's window so they work while it has the keyboard.
    void setActions(const QList<QAction *> &actions);

Q_SIGNALS:
    void perform(ShellCommand command);

private:
    void closed();
    // Sizes the window to the view's content and places it by the status item again.
    void fit();

    QPointer<QWidget> m_window;
    QRect m_anchor;
    QList<QAction *> m_actions;
    bool m_showing = false;
    bool m_reduceMotion = false;
    QElapsedTimer m_closedAt;
};
