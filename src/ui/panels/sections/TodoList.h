#pragma once

#include "model/configuration/TodoItem.h"
#include "ui/panels/sections/RowList.h"

#include <QAbstractListModel>
#include <QList>

class QLineEdit;
class TodoRowDelegate;

// The to-do list as rows: each task's text (display and edit), whether it is done and its id.
class TodoListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        idRole = Qt::UserRole + 1,
        completedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    const QList<TodoItem> &items() const { return m_items; }
    // Takes the list as it is now. The rows before and after the stretch that changed stay where
    // they are (an editor open in one stays open), only that stretch is taken out and put in, and
    // the rows that stayed but read differently are told to draw again.
    void setItems(const QList<TodoItem> &items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<TodoItem> m_items;
};

// The tasks' rows, as many as there are, drawn as the section shows a task: the tick, the text
// and the remove button. Only the rows in view are drawn, and only the row being edited holds a
// text field. A click on the tick toggles the task, on the text edits it, on the cross removes
// it; so do Space, Return and Delete on the current row. To a screen reader each row is an item
// named by its text, checked when done, with the actions to toggle, edit and remove it.
class TodoList : public RowList
{
    Q_OBJECT

public:
    enum Part
    {
        tick = 1,
        text,
        remove,
    };

    static constexpr int rowGap = 10;

    static const QString editAction;
    static const QString removeAction;

    explicit TodoList(int limit, QWidget *parent = nullptr);

    TodoListModel &tasks() const { return *m_tasks; }
    // Where a part of a row is drawn, in the viewport's coordinates.
    QRect partRect(int row, Part part) const;
    // The field of the row being edited; null while none is.
    QLineEdit *editor() const;
    // Opens the row's field with the caret at the end.
    void editRow(int row);

    QString rowName(int row) const override;
    void addRowState(int row, QAccessible::State &state) const override;
    QStringList rowActions(int row) const override;
    void doRowAction(int row, const QString &action) override;

Q_SIGNALS:
    void toggled(const QUuid &id);
    void edited(const QUuid &id, const QString &text);
    void removed(const QUuid &id);

protected:
    int partAt(int row, const QPoint &point) const override;
    void partPressed(int row, int part, const QPoint &point) override;
    void partClicked(int row, int part) override;
    Qt::CursorShape cursorOver(int row, int part) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = {}) override;

private:
    QUuid idOf(int row) const;
    // The row's field, opened when it is not, with the focus.
    QLineEdit *open(const QModelIndex &index);

    TodoListModel *m_tasks;
    TodoRowDelegate *m_rows;
};
