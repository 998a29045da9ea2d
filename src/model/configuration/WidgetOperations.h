#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// The changes a user makes to widgets and to-dos, as functions from one configuration to the
// next. Each returns the new configuration, or nothing when the operation changes nothing;
// a result that no save could write is refused with DomainError (validation's sentence), and
// then nothing changes.
namespace WidgetOperations {

// The widget with this id in the first profile that holds it.
std::optional<DockWidget> find(const DockConfiguration &configuration, const QUuid &widget);
bool isHeld(const DockConfiguration &configuration, const QUuid &widget);

// Replaces the widget in the first profile that holds it; a widget no profile holds changes
// nothing, also when it would not validate.
std::optional<DockConfiguration> update(const DockConfiguration &configuration, const DockWidget &widget);
// Sets or removes one option of a widget of the given profile.
std::optional<DockConfiguration> set(const DockConfiguration &configuration, int profileIndex,
                                     const QUuid &widget, const QString &key,
                                     const std::optional<QString> &value);
// Appends a new widget of the kind; a full profile changes nothing.
std::optional<DockConfiguration> add(const DockConfiguration &configuration, int profileIndex,
                                     const QString &kind);
// Appends a copy of the widget under a new id; a full profile is refused.
std::optional<DockConfiguration> addCopy(const DockConfiguration &configuration, int profileIndex,
                                         const DockWidget &widget);
std::optional<DockConfiguration> remove(const DockConfiguration &configuration, int profileIndex,
                                        const QUuid &widget);
// Swaps the widget with its neighbour `offset` places away.
std::optional<DockConfiguration> move(const DockConfiguration &configuration, int profileIndex,
                                      const QUuid &widget, int offset);
// Moves a shown widget from one place of the shown list to another; widgets that are not shown
// keep their places.
std::optional<DockConfiguration> moveShown(const DockConfiguration &configuration, int profileIndex,
                                           const QList<QUuid> &shown, int from, int to);

std::optional<DockConfiguration> addTodo(const DockConfiguration &configuration, const QString &text);
std::optional<DockConfiguration> toggleTodo(const DockConfiguration &configuration, const QUuid &todo);

} // namespace WidgetOperations
