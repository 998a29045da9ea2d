#include "ui/shell/MenuBarPanel.h"

#include "model/shell/ShellPlacement.h"
#include "store/AppStore.h"
#include "ui/dock/PanelPresentation.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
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
    }

    std::function<void()> onHide;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void hideEvent(QHideEvent *event) override
    {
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
    }
    // A new view each time, so the panel shows the store as it is now.
    delete m_window->findChild<PanelPresentation *>(QString(), Qt::FindDirectChildrenOnly);
    auto *view = new MenuBarPanelView(store);
    view->setPalette(QGuiApplication::palette());
    connect(view, &MenuBarPanelView::dismiss, this, &MenuBarPanel::hide);
    connect(view, &MenuBarPanelView::perform, this, &MenuBarPanel::perform);
    auto *presentation = new PanelPresentation(view, m_window);
    const QSize size = view->sizeHint();
    // The view's height follows the store while the panel is open.
    for (const auto signal : { &AppStore::configChanged, &AppStore::errorChanged }) {
        connect(&store, signal, presentation, [this, view, presentation] {
            const QSize fitted = view->sizeHint();
            presentation->resize(fitted);
            if (m_window) {
                m_window->resize(fitted);
            }
        });
    }

    const QRect anchor = item.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : item;
    QScreen *screen = screenAt(anchor.center());
    const std::optional<QRectF> visible
        = screen ? std::optional<QRectF>(screen->availableGeometry()) : std::nullopt;
    const QPointF origin = ShellPlacement::statusPanel(anchor, size, visible);
    m_window->setGeometry(QRect(origin.toPoint(), size));
    presentation->setGeometry(QRect(QPoint(0, 0), size));
    presentation->show();
    m_showing = true;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Grows from the middle of its top edge, or its bottom edge when it opened above the item.
    const bool above = origin.y() < anchor.top();
    presentation->present(QPointF(anchor.center().x() - origin.x(), above ? size.height() : 0),
                          m_reduceMotion);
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
