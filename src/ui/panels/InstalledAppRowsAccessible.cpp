/*
 * Presents the drawn rows to screen readers as a list of buttons, though no row has a widget of
 * its own. install() registers a factory with Qt; the factory answers for the list widget, and the
 * list's interface makes a row's interface on demand and registers it under an id. Rows keep only
 * an index and ask the widget for name, place and press each time. The list's interface removes
 * its registered rows when it is destroyed.
 */
#include "ui/panels/InstalledAppRowsAccessible.h"

#include "ui/panels/InstalledAppRows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// One drawn row, found again by its place in the list whenever it is asked.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowAccessible(InstalledAppRows *rows, int index)
        : m_rows(rows)
        , m_index(index)
    {
    }

    int index() const { return m_index; }

    // A row turns invalid when the widget is gone or the list has become shorter than its index,
    // and valid again if the list grows back. The other answers check this before using the index.
    bool isValid() const override { return m_rows && m_index < m_rows->rowCount(); }
    // With no object behind it, Qt cannot find this interface through a widget, which is why
    // child() registers it by id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_rows ? m_rows->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // Once the widget is gone the pointer is null and so is the parent.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_rows); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? m_rows->rowName(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect frame = m_rows->rowRect(m_index);
        // Accessibility rectangles are in screen coordinates, while rowRect() counts from the
        // widget's corner.
        return QRect(m_rows->mapToGlobal(frame.topLeft()), frame.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part has its own address, and a plain
        // pointer to the row would be wrong once passed as void.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid()) {
            // The same way in as a mouse click, so both open the same path.
            m_rows->openRow(m_index);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // A screen reader may hold a row longer than the widget lives; this pointer then becomes null
    // instead of dangling.
    QPointer<InstalledAppRows> m_rows;
    int m_index;
};

// The list, whose children are its rows; a row's answer is made when it is first asked for, so a
// list of thousands costs nothing until a screen reader walks it.
class RowsAccessible : public QAccessibleWidget
{
public:
    explicit RowsAccessible(InstalledAppRows *rows)
        : QAccessibleWidget(rows, QAccessible::List)
    {
    }
    ~RowsAccessible() override
    {
        // Registering handed the rows to Qt, so they are removed by id and not deleted directly.
        for (const QAccessible::Id id : std::as_const(m_rows)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return rows()->rowCount(); }
    QAccessibleInterface *child(int index) const override
    {
        // The range is checked before the lookup, since the hash keeps entries for rows that a
        // shorter list no longer has.
        if (index < 0 || index >= rows()->rowCount()) {
            return nullptr;
        }
        // The same index gives the same interface again, even after the list has changed, because
        // a row reads its content when asked.
        if (const auto found = m_rows.constFind(index); found != m_rows.cend()) {
            return QAccessible::accessibleInterface(*found);
        }
        auto *row = new RowAccessible(rows(), index);
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The child may be an interface of another kind, which the cast turns into null and the
        // result into -1.
        const auto *row = dynamic_cast<const RowAccessible *>(child);
        return row && row->isValid() ? row->index() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // A point between or below the rows gives -1, which child() answers with null.
        return child(rows()->rowAt(rows()->mapFromGlobal(QPoint(x, y))));
    }

private:
    InstalledAppRows *rows() const { return static_cast<InstalledAppRows *>(widget()); }

    // Mutable because child() is const in Qt's interface but fills this on first use.
    mutable QHash<int, QAccessible::Id> m_rows;
};

QAccessibleInterface *rowsFactory(const QString &className, QObject *object)
{
    // The class name makes the cast below valid. Null for other objects lets Qt go on to its other
    // factories.
    if (className == "InstalledAppRows"_L1 && object && object->isWidgetType()) {
        return new RowsAccessible(static_cast<InstalledAppRows *>(object));
    }
    return nullptr;
}

} // namespace

namespace InstalledAppRowsAccessible {

void install()
{
    // Each list calls install(), but a static local is initialised once, so Qt gets the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(rowsFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace InstalledAppRowsAccessible
