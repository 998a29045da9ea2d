/*
 * Lets the user add, tick, edit and remove tasks, with a hint in place of the rows while there are
 * none. The tasks belong to the store's configuration. Each action goes from a widget's signal to
 * the store or the panel's operations, and the rows are filled again from the store when the panel
 * signals a change.
 */
#include "ui/panels/sections/TodoSection.h"

#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/TodoList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Spaces and tabs only, as the add button judges the field.
QString trimmedBlanks(const QString &text)
{
    // For " \t" the first loop moves start to 2, the second stops at once because end is also 2,
    // and the result is empty. Other whitespace, such as a no-break space, counts as text.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t')) {
        ++start;
    }
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t')) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

TodoSection::TodoSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *entryLine = new QHBoxLayout;
    entryLine->setSpacing(Theme::defaultSpacing);
    m_entry = new QLineEdit(this);
    m_entry->setPlaceholderText(u"What needs doing?"_s);
    m_entry->setAccessibleName(u"New todo"_s);
    m_add = new SymbolPushButton(u"plus"_s, this);
    m_add->setAccessibleName(u"Add todo"_s);
    m_add->setToolTip(u"Add todo"_s);
    entryLine->addWidget(m_entry, 1);
    entryLine->addWidget(m_add);
    layout->addLayout(entryLine);

    m_list = new TodoList(listLimit, this);
    layout->addWidget(m_list);

    m_empty = mutedLabel(u"Clear your head. Add your first task."_s, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(m_empty);

    connect(m_entry, &QLineEdit::returnPressed, this, &TodoSection::add);
    connect(m_entry, &QLineEdit::textChanged, this, &TodoSection::updateAddButton);
    connect(m_add, &QPushButton::clicked, this, &TodoSection::add);
    connect(m_list, &TodoList::toggled, this,
            [this](const QUuid &id) { m_panel.operations().toggleTodo(id); });
    connect(m_list, &TodoList::edited, this, &TodoSection::edit);
    connect(m_list, &TodoList::removed, this, &TodoSection::remove);
    connect(&m_panel, &WidgetPanel::changed, this, &TodoSection::evaluate);
    // No signal has fired yet, so both states are set once by hand: the empty entry disables the
    // button, and the rows take the tasks already stored.
    updateAddButton();
    evaluate();
}

void TodoSection::add()
{
    // Return leads here even while the button is disabled, so blank text can reach the store.
    m_panel.store().addTodo(m_entry->text());
    m_entry->clear();
}

void TodoSection::updateAddButton()
{
    m_add->setEnabled(!trimmedBlanks(m_entry->text()).isEmpty());
}

void TodoSection::evaluate()
{
    const QList<TodoItem> &todos = m_panel.store().config().todos;
    // The model matches rows by id, so a field open in a row that stays is not closed by the
    // refill.
    m_list->tasks().setItems(todos);
    // No tasks take no room and no spacing.
    m_list->setVisible(!todos.isEmpty());
    m_empty->setVisible(todos.isEmpty());
}

// Runs on every keystroke in a row's field. The id stays the same, so the row does too; an id no
// longer in the list writes nothing.
void TodoSection::edit(const QUuid &id, const QString &text)
{
    DockConfiguration configuration = m_panel.store().config();
    for (TodoItem &item : configuration.todos) {
        if (item.id == id) {
            item.text = text;
            m_panel.store().setConfig(std::move(configuration));
            return;
        }
    }
}

void TodoSection::remove(const QUuid &id)
{
    DockConfiguration configuration = m_panel.store().config();
    configuration.todos.removeIf([&id](const TodoItem &item) { return item.id == id; });
    m_panel.store().setConfig(std::move(configuration));
}
