#include "ui/shell/MenuBarPanel.h"

#include "model/shell/ShellPlacement.h"
#include "store/AppStore.h"
#include "ui/dock/PanelPresentation.h"
#include "ui/shell/DisplayWatch.h"
#include "ui/shell/MenuBarPanelAccessible.h"
#include "ui/shell/WindowFront.h"
#include "ui/theme/RoundedWindowShape.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <functional>

namespace {

// A click on the status item closes the open panel (it is outside it) before the item reports
// the click; within this many milliseconds the click is taken as that one.
constexpr qint64 closingClick = 300;

// The panel's window: a frameless pop-up, so that it takes the keyboard and the pointer while
// open, closes on a click outside and never raises the program's other windows.
class StatusPanelWindow : public QWidget
{
public:
    StatusPanelWindow()
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowTitle(QStringLiteral("Halvorn Panel"));
        RoundedWindowShape::follow(this, MenuBarPanelView::cornerRadius,
                                   RoundedWindowShape::Corners::continuous);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { m_lossToCome = false; });
    }

    std::function<void()> onHide;

private:
    // Hidden while Qt still counted it as holding the keyboard: word of the loss is on its way.
    bool m_lossToCome = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // Qt closes pop-ups when the program loses the keyboard. Closing the panel gives up its
    // grab of the keyboard, and on a busy machine Qt may hear of that loss only after the panel
    // opened again: that old loss leaves the new showing open.
    void closeEvent(QCloseEvent *event) override
    {
        // Qt asks again and again; the news itself ends the wait.
        if (m_lossToCome && QGuiApplication::applicationState() != Qt::ApplicationActive) {
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
    }

    void hideEvent(QHideEvent *event) override
    {
        m_lossToCome = windowHandle() && QGuiApplication::focusWindow() == windowHandle();
        QWidget::hideEvent(event);
        if (onHide) {
            onHide();
        }
    }
};

QScreen *screenAt(const QPoint &point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

MenuBarPanel::MenuBarPanel(QObject *parent)
    : QObject(parent)
{
    MenuBarPanelAccessible::install();
}

MenuBarPanel::~MenuBarPanel()
{
    delete m_window;
}

void MenuBarPanel::toggle(const QRect &item, AppStore &store)
{
    if (m_showing) {
        hide();
        return;
    }
    if (m_closedAt.isValid() && m_closedAt.elapsed() < closingClick) {
        return;
    }
    show(item, store);
}

void MenuBarPanel::show(const QRect &item, AppStore &store)
{
    if (!m_window) {
        auto *window = new StatusPanelWindow;
        window->onHide = [this] { closed(); };
        window->addActions(m_actions);
        m_window = window;
        // A panel hanging from the status item closes with the display it stood on, as a menu
        // does: the item it hung from is elsewhere now, if anywhere.
        new DisplayWatch(*window, [this] {
            if (m_showing && m_window && !DisplayWatch::holdsWhole(m_window->geometry())) {
                hide();
            }
        });
    }
    // A new view each time, so the panel shows the store as it is now.
    delete m_window->findChild<PanelPresentation *>(QString(), Qt::FindDirectChildrenOnly);
    auto *view = new MenuBarPanelView(store);
    view->setPalette(QGuiApplication::palette());
    view->setReduceMotion(m_reduceMotion);
    connect(view, &MenuBarPanelView::dismiss, this, &MenuBarPanel::hide);
    connect(view, &MenuBarPanelView::perform, this, &MenuBarPanel::perform);
    auto *presentation = new PanelPresentation(view, m_window);
    m_anchor = item.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : item;
    // The view's height follows the store while the panel is open: a widget that starts or
    // stops failing adds or takes a row.
    const auto follow = [this] {
        if (m_showing) {
            fit();
        }
    };
    for (const auto signal : { &AppStore::configChanged, &AppStore::layoutChanged }) {
        connect(&store, signal, presentation, follow);
    }
    connect(&store, &AppStore::remoteChanged, presentation, follow);
    fit();
    presentation->show();
    m_showing = true;
    WindowFront::bring(m_window);
    // Grows from the middle of its top edge, or its bottom edge when it opened above the item.
    const QRect frame = m_window->geometry();
    const bool above = frame.top() < m_anchor.top();
    presentation->present(QPointF(m_anchor.center().x() - frame.x(), above ? frame.height() : 0),
                          m_reduceMotion);
}

void MenuBarPanel::fit()
{
    MenuBarPanelView *content = view();
    if (!m_window || !content) {
        return;
    }
    const QSize size = content->sizeHint();
    QScreen *screen = screenAt(m_anchor.center());
    const std::optional<QRectF> visible
        = screen ? std::optional<QRectF>(screen->availableGeometry()) : std::nullopt;
    const QPointF origin = ShellPlacement::statusPanel(m_anchor, size, visible);
    const QRect frame(origin.toPoint(), size);
    if (frame != m_window->geometry()) {
        m_window->setGeometry(frame);
    }
    content->parentWidget()->setGeometry(QRect(QPoint(0, 0), size));
}

MenuBarPanelView *MenuBarPanel::view() const
{
    const auto *presentation = m_window
        ? m_window->findChild<PanelPresentation *>(QString(), Qt::FindDirectChildrenOnly)
        : nullptr;
    return presentation ? qobject_cast<MenuBarPanelView *>(presentation->content()) : nullptr;
}

void MenuBarPanel::setActions(const QList<QAction *> &actions)
{
    if (m_window) {
        for (QAction *action : std::as_const(m_actions)) {
            m_window->removeAction(action);
        }
        m_window->addActions(actions);
    }
    m_actions = actions;
}

void MenuBarPanel::hide()
{
    if (!m_showing) {
        return;
    }
    m_showing = false;
    if (m_window) {
        m_window->hide();
    }
}

void MenuBarPanel::closed()
{
    if (m_showing) {
        // Closed by itself: Escape or a click outside.
        m_showing = false;
        m_closedAt.start();
    }
}
