#include "ui/shell/ErrorNotices.h"

#include "platform/Notifier.h"
#include "store/AppStore.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/WidgetOpener.h"
#include "ui/shell/WidgetPanelWindow.h"

ErrorNotices::ErrorNotices(AppStore &store, const MenuBarPanel &statusPanel, const WidgetOpener &widgets,
                           QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_statusPanel(statusPanel)
    , m_widgets(widgets)
{
    connect(&m_store, &AppStore::errorChanged, this, &ErrorNotices::follow);
}

void ErrorNotices::follow()
{
    const std::optional<QString> message = m_store.error();
    Notifier *notifier = m_store.environment().notifier;
    if (!message || message->isEmpty() || !notifier) {
        return;
    }
    const WidgetPanelWindow *panel = m_widgets.panel();
    if ((panel && panel->isVisible()) || m_statusPanel.isShowing()) {
        return;
    }
    notifier->post(QStringLiteral("Halvorn"), *message);
}
