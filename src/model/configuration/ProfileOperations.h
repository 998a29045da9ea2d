#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// Profiles and the displays pinned to them, as functions from one configuration to the next.
// A function returns the new configuration, or nothing when it changes nothing; a result no
// save could write is refused with DomainError.
namespace ProfileOperations {

// The profile a display shows: the one its pin names while that profile exists, else the
// active one. No display means the active profile.
int profileIndex(const DockConfiguration &configuration, const std::optional<QString> &display);
// The profile a move or removal of the widget acts on: the display's when it holds the widget,
// else the active profile when that does. The settings list the active profile's widgets while
// the pointer's display may be pinned to another.
int holderIndex(const DockConfiguration &configuration, const std::optional<QString> &display,
                const QUuid &widget);
// The widgets a display's dock shows (pinned windows only when the desktop options say so).
QList<DockWidget> displayedWidgets(const DockConfiguration &configuration,
                                   const std::optional<QString> &display);
// Any pin entry pins, also one that names no profile.
bool isPinned(const DockConfiguration &configuration, const QString &display);

DockConfiguration pinDisplay(const DockConfiguration &configuration, const QString &display,
                             const std::optional<QUuid> &profile);
// The id is not looked up: an unknown one leaves the first profile active.
DockConfiguration select(const DockConfiguration &configuration, const QUuid &profile);
// Adds a profile (a copy of the active profile's widgets under new ids when duplicating) and
// makes it active; a full configuration changes nothing.
std::optional<DockConfiguration> create(const DockConfiguration &configuration, const QString &name,
                                        bool duplicate);
// Removes the profile and every pin that names it; the last profile is never removed.
std::optional<DockConfiguration> remove(const DockConfiguration &configuration, const QUuid &profile);

} // namespace ProfileOperations
