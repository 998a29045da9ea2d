/*
 * Builds a fresh menu on every call and hands it to the caller, who owns it. Handlers hold copies
 * of what they need (ids, strings, the widget) and use the view as their connection context, so Qt
 * drops the connections when the view is destroyed. Requests that open something leave as
 * DockActions signals, while changes to the row, the active profile or a custom icon's reset go
 * straight to the AppStore.
 */
#include "ui/dock/DockMenus.h"

#include "model/configuration/WidgetOption.h"
#include "services/icons/AppIdentity.h"
#include "store/AppStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockItemNames.h"
#include "ui/dock/DockView.h"
#include "ui/theme/RoleMenu.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// Menu texts from the user keep their ampersands.
QString menuText(const QString &text)
{
    // Qt reads a single ampersand in an action's text as the mark of a shortcut letter and hides
    // it; "R&D" becomes "R&&D" here and shows as "R&D".
    return QString(text).replace(u'&', u"&&"_s);
}

} // namespace

DockMenus::DockMenus(DockView &view)
    : m_view(view)
{
}

std::unique_ptr<QMenu> DockMenus::tileMenu(const DockWidget &widget) const
{
    auto menu = std::make_unique<RoleMenu>();
    DockView *const view = &m_view;
    DockActions *const actions = &m_view.actions();
    AppStore *const store = &m_view.store();
    const QString name = DockItemNames::widget(widget);
    const QUuid id = widget.id;
    // The widget is copied into the handler, since the caller's reference may be gone by the time
    // the entry is chosen.
    QObject::connect(menu->addAction(menuText(u"Open "_s + name)), &QAction::triggered, view,
                     [actions, widget] { Q_EMIT actions->openRequested(widget); });
    QObject::connect(menu->addAction(u"Edit Widget…"_s), &QAction::triggered, view,
                     [actions, widget] { Q_EMIT actions->editRequested(widget); });
    const QString path = widget.options.value(WidgetOption::path);
    if (!path.isEmpty()) {
        menu->addSeparator();
        QObject::connect(menu->addAction(u"App Icon…"_s), &QAction::triggered, view,
                         [actions, path, name] { Q_EMIT actions->appIconRequested(path, name); });
        const QString identity = AppIdentity::of(path);
        // Custom icons are keyed by the app's identity, not by its path, so both the lookup and
        // the reset use the identity.
        if (store->config().desktopOptions().customAppIcons.contains(identity)) {
            QObject::connect(menu->addAction(u"Reset Icon"_s), &QAction::triggered, view,
                             [store, identity] { store->resetCustomIcon(identity); });
        }
    }
    menu->addSeparator();
    // The id still names this tile if the row changes while the menu is open, which an index would
    // not.
    QObject::connect(menu->addAction(u"Move Left"_s), &QAction::triggered, view,
                     [store, id] { store->move(id, -1); });
    QObject::connect(menu->addAction(u"Move Right"_s), &QAction::triggered, view,
                     [store, id] { store->move(id, 1); });
    menu->addSeparator();
    QAction *remove = menu->addAction(u"Remove Widget"_s);
    RoleMenu::setDestructive(remove);
    QObject::connect(remove, &QAction::triggered, view, [store, id] { store->remove(id); });
    return menu;
}

std::unique_ptr<QMenu> DockMenus::dockMenu() const
{
    auto menu = std::make_unique<QMenu>();
    DockView *const view = &m_view;
    DockActions *const actions = &m_view.actions();
    AppStore *const store = &m_view.store();
    const auto addCommand = [&](const QString &title, ShellCommand command) {
        QObject::connect(menu->addAction(title), &QAction::triggered, view,
                         [actions, command] { Q_EMIT actions->commandRequested(command); });
    };
    addCommand(u"Add Widgets…"_s, ShellCommand::library);
    addCommand(u"Settings…"_s, ShellCommand::settings);
    menu->addSeparator();
    // The active profile carries a check, so two of one name can be told apart.
    const DockConfiguration &configuration = store->config();
    for (qsizetype index = 0; index < configuration.profiles.size(); ++index) {
        const DockProfile &profile = configuration.profiles.at(index);
        const QUuid id = profile.id;
        QAction *choice = menu->addAction(menuText(DockItemNames::profile(profile)));
        choice->setCheckable(true);
        choice->setChecked(index == configuration.activeIndex());
        QObject::connect(choice, &QAction::triggered, view, [store, id] { store->selectProfile(id); });
    }
    if (!actions->applicationItems().isEmpty()) {
        menu->addSeparator();
        // Qt leaves the ownership of added actions, and of a submenu given to addMenu, with
        // whoever had it, so destroying the menu returned here does not delete them.
        menu->addActions(actions->applicationItems());
    }
    if (QMenu *status = actions->statusMenu()) {
        menu->addSeparator();
        menu->addMenu(status);
    }
    return menu;
}
