/*
 * Answers a screen reader's questions about a list whose rows are drawn and have no widgets. The
 * factory makes a ListAccessible for the list, which makes a RowAccessible for a row when asked
 * and keeps its id for the next time. A row stores only the list and its number and fetches name,
 * state, place and actions from the list at each question, so nothing here has to be updated when
 * the model changes. The one real widget below a row is its editor, found through the index
 * widget.
 */
#include "ui/panels/sections/RowListAccessible.h"

#include "ui/panels/sections/RowList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// One drawn row, found again by its place in the list whenever it is asked.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowAccessible(RowList *list, int row)
        : m_list(list)
        , m_row(row)
    {
    }

    int row() const { return m_row; }

    // A reader may keep a row longer than the list keeps it. The pointer turns null when the list
    // is destroyed, and a number past the end means that rows were removed: row 7 is invalid once
    // 5 rows are left.
    bool isValid() const override { return m_list && m_row < m_list->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override
    {
        QWidget *editor = this->editor();
        return editor && editor->hasFocus() ? QAccessible::queryAccessibleInterface(editor) : nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Only the editor can be hit inside a row; its rectangle and the point are both in screen
        // coordinates.
        QAccessibleInterface *editor = child(0);
        return editor && editor->rect().contains(x, y) ? editor : nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    // While the row is edited, its editor.
    QAccessibleInterface *child(int index) const override
    {
        QWidget *editor = this->editor();
        return index == 0 && editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
    }
    int childCount() const override { return editor() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QWidget *editor = this->editor();
        return editor && child && child->object() == editor ? 0 : -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid()) {
            return {};
        }
        switch (kind) {
        case QAccessible::Name:
            return m_list->rowName(m_row);
        case QAccessible::Description:
            return m_list->rowDescription(m_row);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        // The list gives the rectangle in its viewport's coordinates, without the gap, while
        // accessibility wants screen coordinates; only the corner has to be mapped, as the size
        // stays the same.
        const QRect frame = m_list->rowRect(m_row);
        return QRect(m_list->viewport()->mapToGlobal(frame.topLeft()), frame.size());
    }
    QAccessible::Role role() const override { return m_list ? m_list->rowRole() : QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect frame = m_list->rowRect(m_row);
        // A row scrolled out of view is offscreen yet still valid, so a reader can go on walking
        // through it.
        state.offscreen = !m_list->isVisible() || !m_list->viewport()->rect().intersects(frame);
        state.invisible = !m_list->isVisible();
        state.focusable = true;
        // Rows never hold the keyboard focus themselves: the current row of a focused list stands
        // for the focused one.
        state.focused = m_list->hasFocus() && m_list->currentIndex().row() == m_row;
        // Comes last, so that the list can add to the general state or override it.
        m_list->addRowState(m_row, state);
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return isValid() ? m_list->rowActions(m_row) : QStringList(); }
    void doAction(const QString &name) override
    {
        // The actions are asked for again, since the row may have changed after the reader fetched
        // the names; a name no longer offered does nothing.
        if (isValid() && m_list->rowActions(m_row).contains(name)) {
            m_list->doRowAction(m_row, name);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QWidget *editor() const
    {
        // Null unless a widget was set on the row's index, which is what tells an edited row from
        // a drawn one.
        return isValid() ? m_list->indexWidget(m_list->model()->index(m_row, 0, m_list->rootIndex()))
                         : nullptr;
    }

    QPointer<RowList> m_list;
    int m_row;
};

// The list, whose children are its rows; a row's answer is made when it is first asked for, so a
// list of thousands costs nothing until a screen reader walks it.
class ListAccessible : public QAccessibleWidget
{
public:
    explicit ListAccessible(RowList *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    // The rows were registered with Qt under their ids, which keeps them alive until they are
    // deleted by id here.
    ~ListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_rows)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return list()->rowCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= list()->rowCount()) {
            return nullptr;
        }
        // Kept by position, not by item: after a move or a reset, the same object answers for
        // whichever item is now at that place.
        if (const auto found = m_rows.constFind(index); found != m_rows.cend()) {
            return QAccessible::accessibleInterface(*found);
        }
        auto *row = new RowAccessible(list(), index);
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *row = dynamic_cast<const RowAccessible *>(child);
        return row && row->isValid() ? row->row() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // A point in a gap or below the rows gives row -1, for which child returns null.
        return child(list()->rowAt(list()->viewport()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        // The focus may also be in an editor inside the list, which still makes the current row
        // the focused child. Without a current index the row is -1 and the answer is null.
        if (!list()->hasFocus() && !list()->isAncestorOf(QApplication::focusWidget())) {
            return nullptr;
        }
        return child(list()->currentIndex().row());
    }

private:
    RowList *list() const { return static_cast<RowList *>(widget()); }

    // Filled by child, which is const, hence mutable.
    mutable QHash<int, QAccessible::Id> m_rows;
};

// Qt asks with the object's class name and then with those of its base classes, so a class derived
// from RowList gets here too under the name "RowList". Null leaves the object to other factories.
QAccessibleInterface *listFactory(const QString &className, QObject *object)
{
    if (className == "RowList"_L1 && object && object->isWidgetType()) {
        return new ListAccessible(static_cast<RowList *>(object));
    }
    return nullptr;
}

} // namespace

namespace RowListAccessible {

void install()
{
    // A static's initializer runs once, so the call in each RowList constructor installs the
    // factory only the first time.
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace RowListAccessible
