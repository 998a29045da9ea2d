// Metatypes that the data tables of several tests use. Declared once here: the tests of a folder
// compile together, where a second declaration of one would redefine the first.
#pragma once

#include "model/TimeMath.h"

#include <QMetaType>
#include <QString>
#include <functional>
#include <optional>

struct DockConfiguration;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(CalendarUnit)
// A change to a configuration, as a row of a table.
Q_DECLARE_METATYPE(std::function<void(DockConfiguration &)>)
