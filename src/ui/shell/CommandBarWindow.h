#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class AppStore;
class CommandBarModel;
class CommandBarOperations;
class CommandBarView;
class Opener;
class Pasteboard;
class QAction;
class QWidget;

// The command bar's window: a frameless tool window above the others on every workspace that
// floats a third of the way down the screen under the pointer and takes the keyboard focus.
// A click elsewhere leaves it open; an activation, Escape, Ctrl+R or the hot key close it, and
// the focus goes back to the window that had it. When its display goes, or shrinks from under
// it, it takes its place on a display that remains. The model and the window are made on the
// first showing and kept.
class CommandBarWindow : public QObject
{
    Q_OBJECT

public:
    CommandBarWindow(AppStore &store, Opener &opener, QObject *parent = nullptr);
    ~CommandBarWindow() override;

    void show();
    // Safe before the first showing.
    void hide();
    // Shows the bar unless it is open.
    void toggle();
    bool isVisible() const;

    // A key pressed in the bar before the field sees it: the classic key code and modifier bits;
    // true when it was used here.
    bool handleKey(quint32 key, quint32 modifiers);
    // The application's keys, given to the bar's window so they work while it has the keyboard.
    void setActions(const QList<QAction *> &actions);
    // The list then jumps to the highlighted row instead of scrolling to it.
    void setReduceMotion(bool reduceMotion);

    // Once shown.
    QWidget *window() const { return m_window; }
    CommandBarView *view() const { return m_view; }
    CommandBarModel *model() const { return m_model.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void create();
    // Places the bar as a showing does on the display that holds the most of it, unless one
    // display holds it whole.
    void keepOnDisplays();

    AppStore &m_store;
    Opener &m_opener;
    // The desktop clipboard, where the store was given none.
    std::unique_ptr<Pasteboard> m_ownPasteboard;
    std::unique_ptr<CommandBarOperations> m_operations;
    std::unique_ptr<CommandBarModel> m_model;
    QPointer<QWidget> m_window;
    CommandBarView *m_view = nullptr;
    QList<QAction *> m_actions;
    bool m_reduceMotion = false;
};
