/*
 * Hands each panel operation to the store method of the same name, with the arguments unchanged.
 * Nothing is returned or remembered here: a section sees the outcome once the store's signals make
 * WidgetPanel evaluate again.
 */
#include "ui/panels/StorePanelOperations.h"

#include "store/AppStore.h"

StorePanelOperations::StorePanelOperations(AppStore &store)
    : m_store(store)
{
}

void StorePanelOperations::set(const QUuid &widget, const QString &key, const std::optional<QString> &value)
{
    // A missing value is passed on as missing, not turned into an empty text, so the store can
    // tell the two apart.
    m_store.set(widget, key, value);
}

void StorePanelOperations::update(const DockWidget &widget)
{
    m_store.update(widget);
}

void StorePanelOperations::refresh(const DockWidget &widget)
{
    m_store.refresh(widget);
}

void StorePanelOperations::setError(const QString &message)
{
    m_store.setError(message);
}

void StorePanelOperations::toggleRecording()
{
    m_store.toggleRecording();
}

void StorePanelOperations::drink(const DockWidget &widget)
{
    m_store.drink(widget);
}

void StorePanelOperations::enableCalendar()
{
    m_store.enableCalendar();
}

void StorePanelOperations::enableReminders()
{
    m_store.enableReminders();
}

void StorePanelOperations::completeReminder(const CalendarReminder &reminder)
{
    m_store.completeReminder(reminder);
}

void StorePanelOperations::toggleTodo(const QUuid &todo)
{
    m_store.toggleTodo(todo);
}

void StorePanelOperations::toggleTimer(const DockWidget &widget)
{
    m_store.toggleTimer(widget);
}

void StorePanelOperations::resetTimer(const DockWidget &widget)
{
    m_store.resetTimer(widget);
}

void StorePanelOperations::chooseFiles(const std::optional<DockWidget> &widget, bool directory, bool apps)
{
    // The widget is optional and goes on as given. The applications section passes its widget with
    // directory false and apps true.
    m_store.chooseFiles(widget, directory, apps);
}

void StorePanelOperations::runWorkflow(const QStringList &steps)
{
    m_store.runWorkflow(steps);
}
