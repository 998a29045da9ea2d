#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class BoundedScroll;
class QAbstractButton;
class SymbolButton;
class TodoRow;
class WidgetPanel;

// The configuration's one to-do list, shared by every to-do widget: a field to add a task, and
// each task ticked off and back, edited in place or removed.
class TodoSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listLimit = 330;

    explicit TodoSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QLineEdit *entry() const { return m_entry; }
    QPushButton *addButton() const { return m_add; }
    QLabel *emptyLabel() const { return m_empty; }
    BoundedScroll *list() const { return m_scroll; }
    // The row of a task, in list order.
    QList<TodoRow *> rows() const;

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
    BoundedScroll *m_scroll;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
    QHash<QUuid, TodoRow *> m_byId;
};

// One task: the tick, its text to edit in place, and the remove button.
class TodoRow : public QWidget
{
    Q_OBJECT

public:
    TodoRow(const QUuid &id, QWidget *parent = nullptr);

    QUuid id() const { return m_id; }
    void display(const QString &text, bool completed);
    QLineEdit *field() const { return m_field; }
    QAbstractButton *tick() const;
    QAbstractButton *removeButton() const;

Q_SIGNALS:
    void toggled(const QUuid &id);
    void edited(const QUuid &id, const QString &text);
    void removed(const QUuid &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    QUuid m_id;
    bool m_completed = false;
    SymbolButton *m_tick;
    QLineEdit *m_field;
    SymbolButton *m_remove;
};
