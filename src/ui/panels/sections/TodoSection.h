#pragma once

#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TodoList;
class WidgetPanel;

// The configuration's one to-do list, shared by every to-do widget: a field to add a task, and
// each task ticked off and back, edited in place or removed. However long the list, only the
// rows in view are drawn.
class TodoSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 330;

    explicit TodoSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLineEdit *entry() const { return m_entry; }
    QPushButton *addButton() const { return m_add; }
    QLabel *emptyLabel() const { return m_empty; }
    TodoList *list() const { return m_list; }

    // Hands the field's text to the store, which ignores blank text, and empties the field.
    void add();

private:
    void evaluate();
    void updateAddButton();
    void edit(const QUuid &id, const QString &text);
    void remove(const QUuid &id);

    WidgetPanel &m_panel;
    QLineEdit *m_entry;
    QPushButton *m_add;
    TodoList *m_list;
    QLabel *m_empty;
};
