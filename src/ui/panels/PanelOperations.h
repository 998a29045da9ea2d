#pragma once

#include "model/configuration/DockWidget.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

struct CalendarReminder;

// The store operations a panel's controls call. Sections go through this rather than the store
// itself, so that what each control asks for can be checked without carrying it out. Main
// thread only.
class PanelOperations
{
public:
    virtual ~PanelOperations() = default;

    virtual void set(const QUuid &widget, const QString &key, const std::optional<QString> &value) = 0;
    virtual void update(const DockWidget &widget) = 0;
    virtual void refresh(const DockWidget &widget) = 0;
    virtual void setError(const QString &message) = 0;
    virtual void toggleRecording() = 0;
    virtual void drink(const DockWidget &widget) = 0;
    virtual void enableCalendar() = 0;
    virtual void enableReminders() = 0;
    virtual void completeReminder(const CalendarReminder &reminder) = 0;
    virtual void toggleTodo(const QUuid &todo) = 0;
    virtual void toggleTimer(const DockWidget &widget) = 0;
    virtual void resetTimer(const DockWidget &widget) = 0;
    virtual void chooseFiles(const std::optional<DockWidget> &widget, bool directory, bool apps) = 0;
    virtual void runWorkflow(const QStringList &steps) = 0;
};
