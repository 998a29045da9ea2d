/*
 * Answers screen readers for a panel that paints its texts and buttons itself and so has no child
 * widgets to walk. A factory given to Qt hands out one interface for the application, which lists
 * shown panels after its own windows, and one for the panel's view, which makes an item for a
 * place in the view's reading order when it is first asked for. The items keep only the view and
 * an index and read the rest from the view each time, so they follow each new layout. A press
 * action goes back to the view's pressControl.
 */
#include "ui/shell/MenuBarPanelAccessible.h"

#include "ui/shell/MenuBarPanelView.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>

namespace {

// One drawn text or control, found again by its place in the view's reading order whenever it is
// asked.
class DrawnItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    DrawnItem(MenuBarPanelView *view, int index)
        : m_view(view)
        , m_index(index)
    {
    }

    int index() const { return m_index; }

    // False once the view is gone or its reading order has grown shorter than this place; the same
    // item counts as valid again if the list grows back.
    bool isValid() const override { return m_view && m_index < m_view->readableCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && m_view ? m_view->readable(m_index).name : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        // Rounded outwards to whole points, so an edge from 10.4 to 20.2 covers 10 to 21. Only the
        // corner is mapped, as moving to screen coordinates leaves the size alone.
        const QRect frame = m_view->readable(m_index).rect.toAlignedRect();
        return QRect(m_view->mapToGlobal(frame.topLeft()), frame.size());
    }
    QAccessible::Role role() const override
    {
        return isControl() ? QAccessible::Button : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        if (isValid()) {
            const MenuBarPanelView::Readable item = m_view->readable(m_index);
            // pressedControl gives -1 while nothing is pressed, so the test of the item's own
            // control keeps plain texts from reading as pressed.
            state.pressed = item.control >= 0 && m_view->pressedControl() == item.control;
            state.checkable = item.checkable;
            state.checked = item.checked;
            state.readOnly = item.control < 0;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result is an untyped pointer: the action interface is the
        // second base, at another address than the object's start, and the caller reads the
        // pointer as that base.
        return type == QAccessible::ActionInterface && isControl()
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override
    {
        return isControl() ? QStringList { pressAction() } : QStringList();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isControl()) {
            m_view->pressControl(m_view->readable(m_index).control);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The validity test comes first, as it also keeps a vanished view from being asked.
    bool isControl() const { return isValid() && m_view->readable(m_index).control >= 0; }

    QPointer<MenuBarPanelView> m_view;
    int m_index;
};

// The panel itself, whose children are its drawn texts and controls.
class PanelAccessible : public QAccessibleWidget
{
public:
    explicit PanelAccessible(MenuBarPanelView *view)
        : QAccessibleWidget(view, QAccessible::Pane, QStringLiteral("Halvorn"))
    {
    }
    ~PanelAccessible() override
    {
        // The items were registered with Qt, which keeps them until told otherwise, so they are
        // dropped here by id along with their panel.
        for (const QAccessible::Id id : std::as_const(m_controls)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return view()->readableCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= view()->readableCount()) {
            return nullptr;
        }
        // An index already asked for gives the item registered then, so a repeated question
        // registers nothing twice.
        if (const auto found = m_controls.constFind(index); found != m_controls.cend()) {
            return QAccessible::accessibleInterface(*found);
        }
        auto *control = new DrawnItem(view(), index);
        m_controls.insert(index, QAccessible::registerAccessibleInterface(control));
        return control;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A null or foreign interface fails the cast and gives -1.
        const auto *control = dynamic_cast<const DrawnItem *>(child);
        return control ? control->index() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPointF point = view()->mapFromGlobal(QPoint(x, y));
        // A control before the text it may lie over.
        QAccessibleInterface *text = nullptr;
        for (int i = 0; i < view()->readableCount(); ++i) {
            const MenuBarPanelView::Readable item = view()->readable(i);
            if (item.rect.contains(point)) {
                if (item.control >= 0) {
                    return child(i);
                }
                // Only the first text under the point is kept, and the walk goes on, as a control
                // may still follow.
                text = text ? text : child(i);
            }
        }
        return text;
    }

private:
    MenuBarPanelView *view() const { return static_cast<MenuBarPanelView *>(widget()); }

    // Filled by child(), which Qt declares const, hence mutable.
    mutable QHash<int, QAccessible::Id> m_controls;
};

// The shown status panels' windows, in the order Qt keeps its windows.
QObjectList shownPanels()
{
    QObjectList panels;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Popup
            && window->findChild<MenuBarPanelView *>()) {
            panels.append(window);
        }
    }
    return panels;
}

// The application as screen readers walk it. Qt leaves pop-up windows out of its windows, as
// menus announce themselves; the status panel is a pop-up too, so it is listed after them while
// it is shown.
class ApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        // Counted afresh at each call, so it rises and falls as panels show and hide.
        return QAccessibleApplication::childCount() + int(shownPanels().size());
    }
    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        // Qt's own windows keep their numbers and the panels follow: with two windows and one
        // panel, index 2 is the panel and index 3 gives null.
        if (index < windows) {
            return QAccessibleApplication::child(index);
        }
        const QObjectList panels = shownPanels();
        return index - windows < panels.size()
            ? QAccessible::queryAccessibleInterface(panels.at(index - windows))
            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child) {
            return window;
        }
        const qsizetype panel = shownPanels().indexOf(child->object());
        return panel < 0 ? -1 : QAccessibleApplication::childCount() + int(panel);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // The widget test stands before the cast, which checks nothing itself. Null for other classes
    // leaves them to Qt's other factories.
    if (className == QLatin1String("MenuBarPanelView") && object && object->isWidgetType()) {
        return new PanelAccessible(static_cast<MenuBarPanelView *>(object));
    }
    if (className == QLatin1String("QApplication") && object && object == qApp) {
        return new ApplicationAccessible;
    }
    return nullptr;
}

} // namespace

void MenuBarPanelAccessible::install()
{
    // A function's static is initialised once, so later calls, such as the one from each new view,
    // do nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        // A screen reader may have asked for the application before the shell was made: that
        // answer, which knows no status panel, is made again.
        if (qApp) {
            QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
            // An interface of the type above is left in place; a dropped one is made by the
            // factory at the next query.
            if (application && !dynamic_cast<ApplicationAccessible *>(application)) {
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(application));
            }
        }
        return true;
    }();
    Q_UNUSED(installed);
}
