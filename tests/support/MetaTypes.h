// Metatypes that the data tables of several tests use. The tests of a folder compile together,
// where a second declaration of one would redefine the first, and a declaration after a file that
// used the type without one would come too late: so they are declared once, here, and every test
// sees them first through the precompiled header. Qt registers any other type on first use.
#pragma once

#include <QMetaType>
#include <QString>
#include <functional>
#include <optional>

struct DockConfiguration;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)
// A change to a configuration, as a row of a table.
Q_DECLARE_METATYPE(std::function<void(DockConfiguration &)>)
