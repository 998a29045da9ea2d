/*
 * Declares the operations that WidgetPanel creates for itself and uses until setOperations() names
 * others. Sections call them through the base class, so they needn't know which ones are in place.
 */
#pragma once

#include "ui/panels/PanelOperations.h"

class AppStore;

// The panel's operations carried out by the store.
class StorePanelOperations : public PanelOperations
{
public:
    explicit StorePanelOperations(AppStore &store);

    void set(const QUuid &widget, const QString &key, const std::optional<QString> &value) override;
    void update(const DockWidget &widget) override;
    void refresh(const DockWidget &widget) override;
    void setError(const QString &message) override;
    void toggleRecording() override;
    void drink(const DockWidget &widget) override;
    void enableCalendar() override;
    void enableReminders() override;
    void completeReminder(const CalendarReminder &reminder) override;
    void toggleTodo(const QUuid &todo) override;
    void toggleTimer(const DockWidget &widget) override;
    void resetTimer(const DockWidget &widget) override;
    void chooseFiles(const std::optional<DockWidget> &widget, bool directory, bool apps) override;
    void runWorkflow(const QStringList &steps) override;

private:
    // Not owned, so the store must outlive this object. WidgetPanel passes the same store that its
    // sections read from.
    AppStore &m_store;
};
