#include "ui/shell/CommandBarWindow.h"

#include "model/shell/CommandBarKeys.h"
#include "model/shell/KeyTable.h"
#include "model/shell/ShellPlacement.h"
#include "platform/Clock.h"
#include "platform/WindowManagerSupport.h"
#include "platform/clipboard/SystemPasteboard.h"
#include "services/commandbar/CommandBarModel.h"
#include "store/AppStore.h"
#include "store/InstalledApps.h"
#include "ui/commandbar/CommandBarView.h"
#include "ui/commandbar/StoreCommandBarOperations.h"
#include "ui/shell/DisplayWatch.h"
#include "ui/shell/WindowFront.h"
#include "ui/theme/RoundedWindowShape.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Hands every key to the window's owner before the search field gets it.
class KeyFilter : public QObject
{
public:
    KeyFilter(CommandBarWindow &bar, QObject *parent)
        : QObject(parent)
        , m_bar(bar)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const std::optional<quint32> code = KeyTable::code(Qt::Key(key->key()));
            if (code && m_bar.handleKey(*code, KeyTable::modifiers(key->modifiers()))) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CommandBarWindow &m_bar;
};

} // namespace

CommandBarWindow::CommandBarWindow(AppStore &store, Opener &opener, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_opener(opener)
{
}

CommandBarWindow::~CommandBarWindow()
{
    delete m_window;
}

void CommandBarWindow::create()
{
    Pasteboard *pasteboard = m_store.environment().pasteboard;
    if (!pasteboard) {
        m_ownPasteboard = std::make_unique<SystemPasteboard>();
        pasteboard = m_ownPasteboard.get();
    }
    Clock &clock = m_store.environment().clock ? *m_store.environment().clock : Clock::system();
    m_operations = std::make_unique<StoreCommandBarOperations>(m_store);
    m_model
        = std::make_unique<CommandBarModel>(*m_operations, m_opener, *pasteboard, clock, QDir::homePath());
    // A tool window above the others that takes the focus, not a pop-up that grabs the pointer:
    // a click elsewhere leaves the bar open. It keeps the shadow a compositor gives such windows.
    auto *window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setWindowTitle(QStringLiteral("Halvorn Command Bar"));
    RoundedWindowShape::follow(window, CommandBarView::cornerRadius, RoundedWindowShape::Corners::continuous);
    m_view = new CommandBarView(*m_model, clock, window);
    m_view->setReduceMotion(m_reduceMotion);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    window->resize(m_view->sizeHint());
    window->addActions(m_actions);
    // However the window goes (Escape, the hot key, Ctrl+W, an activation), the next showing
    // starts blank.
    window->installEventFilter(this);
    auto *filter = new KeyFilter(*this, window);
    m_view->field().installEventFilter(filter);
    window->installEventFilter(filter);
    connect(m_view, &CommandBarView::dismiss, this, &CommandBarWindow::hide);
    // The applications are read off the main thread on the first showing; they join the results
    // when they arrive.
    connect(&m_store.installedApps(), &InstalledApps::appsChanged, m_model.get(), [this] {
        if (isVisible()) {
            m_model->recompute();
        }
    });
    m_window = window;
    new DisplayWatch(*window, [this] { keepOnDisplays(); });
}

void CommandBarWindow::keepOnDisplays()
{
    const QRect frame = m_window->geometry();
    if (!m_window->isVisible() || DisplayWatch::holdsWhole(frame)) {
        return;
    }
    if (const QScreen *screen = DisplayWatch::holdingMost(frame)) {
        m_window->move(ShellPlacement::commandBar(screen->availableGeometry(), frame.size()).toPoint());
    }
}

void CommandBarWindow::show()
{
    if (!m_window) {
        create();
    }
    m_store.installedApps().activate();
    m_model->opened();
    m_window->setPalette(QGuiApplication::palette());

    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QSize size = m_view->sizeHint();
    m_window->resize(size);
    if (screen) {
        m_window->move(ShellPlacement::commandBar(screen->availableGeometry(), size).toPoint());
    }
    if (!m_window->isVisible()) {
        // The bar comes up on the workspace the user is on and never shows in a task bar. The
        // window manager is told before the window maps, and forgets it when it hides.
        m_window->winId();
        WindowManagerSupport::showOnEveryWorkspace(m_window->windowHandle());
    }
    WindowFront::bring(m_window);
    m_view->field().setFocus(Qt::ActiveWindowFocusReason);
}

void CommandBarWindow::hide()
{
    if (m_window) {
        m_window->hide();
    }
}

bool CommandBarWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Hide && m_model) {
        m_model->stopFileSearch();
        m_model->clear();
    }
    return QObject::eventFilter(watched, event);
}

void CommandBarWindow::setActions(const QList<QAction *> &actions)
{
    if (m_window) {
        for (QAction *action : std::as_const(m_actions)) {
            m_window->removeAction(action);
        }
        m_window->addActions(actions);
    }
    m_actions = actions;
}

void CommandBarWindow::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    if (m_view) {
        m_view->setReduceMotion(reduceMotion);
    }
}

void CommandBarWindow::toggle()
{
    if (isVisible()) {
        hide();
    } else {
        show();
    }
}

bool CommandBarWindow::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool CommandBarWindow::handleKey(quint32 key, quint32 modifiers)
{
    if (!m_model) {
        return false;
    }
    // While the bar holds the keyboard its own hot key reaches it as a plain key: it closes it.
    const DesktopOptions options = m_store.config().desktopOptions();
    if (options.commandBarEnabled && key == options.commandBarKey
        && modifiers == options.commandBarModifiers) {
        hide();
        return true;
    }
    const std::optional<CommandItem> selected = m_model->selected();
    switch (CommandBarKeys::of(key, modifiers)) {
    case CommandBarKeys::Action::none:
        return false;
    case CommandBarKeys::Action::next:
        m_model->moveSelection(1);
        return true;
    case CommandBarKeys::Action::previous:
        m_model->moveSelection(-1);
        return true;
    case CommandBarKeys::Action::close:
        hide();
        return true;
    case CommandBarKeys::Action::copyPath:
        // Text selected in the field is copied as in any field.
        if (m_view->field().hasSelectedText()) {
            return false;
        }
        if (selected && !selected->path.isEmpty()) {
            m_model->copyPath(*selected);
        }
        return true;
    case CommandBarKeys::Action::reveal:
        if (selected && !selected->path.isEmpty()) {
            m_model->revealInFinder(*selected);
            hide();
        }
        return true;
    }
    return false;
}
