#pragma once

#include "platform/CalendarBackend.h"
#include "ui/panels/sections/SectionKit.h"

#include <QWidget>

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
    QLabel *emptyLabel() const { return m_parts.empty; }
    QWidget *rowsHolder() const { return m_parts.rowsHolder; }

private:
    void evaluate();

    WidgetPanel &m_panel;
    SectionKit::GatedList m_parts;
    QList<CalendarReminder> m_shown;
};
