#pragma once

#include "platform/CalendarBackend.h"

#include <QWidget>

class BoundedScroll;
class QLabel;
class QVBoxLayout;
class WidgetPanel;

// The incomplete reminders a reminders widget's kind selects, each with a button that marks it
// done; without access, the store's hint and a way to ask for access.
class RemindersSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listed = 20;
    static constexpr int listLimit = 350;

    explicit RemindersSection(WidgetPanel &panel, QWidget *parent = nullptr);

    QList<CalendarReminder> shown() const { return m_shown; }
    bool showsGate() const;
    QLabel *emptyLabel() const { return m_empty; }
    QWidget *rowsHolder() const { return m_rowsHolder; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    QWidget *m_gate;
    QLabel *m_message;
    QWidget *m_listed;
    QLabel *m_empty;
    QWidget *m_rowsHolder;
    QVBoxLayout *m_rows;
    BoundedScroll *m_scroll;
    QList<CalendarReminder> m_shown;
};
