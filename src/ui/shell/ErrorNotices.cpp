#include "ui/shell/ErrorNotices.h"

#include "platform/Notifier.h"
#include "store/AppStore.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"
#include "ui/shell/NoticeWindow.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/WidgetOpener.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

ErrorNotices::ErrorNotices(AppStore &store, const ShellWindows &windows, const WidgetOpener &widgets,
                           const DockController *docks, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_windows(windows)
    , m_widgets(widgets)
    , m_docks(docks)
{
    connect(&m_store, &AppStore::errorChanged, this, &ErrorNotices::follow);
    // A notice shown before the docks were in view moves to them once they are.
    if (m_docks) {
        connect(m_docks, &DockController::laidOut, this, [this] {
            if (m_notice && m_notice->isVisible()) {
                const auto [anchor, below] = noticeAnchor();
                m_notice->place(anchor, below);
            }
        });
    }
    // A message from before the shell was made (settings that could not be loaded at start) is
    // told as soon as the program runs.
    if (m_store.error()) {
        QTimer::singleShot(0, this, &ErrorNotices::follow);
    }
}

ErrorNotices::~ErrorNotices() = default;

bool ErrorNotices::isShownInAPanel() const
{
    const WidgetPanelWindow *panel = m_widgets.panel();
    // The settings window's alert shows every message while the window is on screen.
    const QWidget *settings = m_windows.settingsWindow();
    return (panel && panel->isVisible()) || (settings && settings->isVisible() && !settings->isMinimized());
}

void ErrorNotices::follow()
{
    const std::optional<QString> message = m_store.error();
    if (!message || message->isEmpty()) {
        if (m_notice) {
            m_notice->hide();
        }
        return;
    }
    // A newer message takes the place of the one shown.
    if (m_notice && m_notice->isVisible()) {
        m_notice->setText(*message);
        return;
    }
    if (isShownInAPanel()) {
        return;
    }
    tell(*message);
}

QCoro::Task<> ErrorNotices::tell(QString message)
{
    const QPointer<ErrorNotices> self(this);
    bool delivered = false;
    if (Notifier *notifier = m_store.environment().notifier) {
        QCoro::Task<bool> delivering = notifier->deliver(QStringLiteral("Halvorn"), message);
        delivered = co_await delivering;
    }
    // Not once it was dismissed or replaced meanwhile, or a panel that shows it has opened.
    if (!self || delivered || m_store.error() != message || isShownInAPanel()) {
        co_return;
    }
    showNotice(message);
}

void ErrorNotices::showNotice(const QString &message)
{
    if (!m_notice) {
        m_notice = std::make_unique<NoticeWindow>();
        connect(m_notice.get(), &NoticeWindow::dismissed, this, [this] { m_store.setError(std::nullopt); });
    }
    const auto [anchor, below] = noticeAnchor();
    m_notice->present(message, anchor, below);
}

std::pair<QRect, bool> ErrorNotices::noticeAnchor() const
{
    if (m_docks) {
        for (const QString &display : m_docks->panelDisplays()) {
            const DockPanel *panel = m_docks->panel(display);
            if (!panel || !panel->isShown() || !panel->container()) {
                continue;
            }
            const QRect content = panel->container()->contentFrame();
            const QRect dock(panel->mapToGlobal(content.topLeft()), content.size());
            const QScreen *screen = panel->screen();
            return { dock, screen && dock.center().y() < screen->geometry().center().y() };
        }
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    return { QRect(area.left(), area.bottom() - NoticeWindow::gap, area.width(), 1), false };
}
