#pragma once

#include <QString>

class QScreen;

// The stable identifier of a display: derived from its monitor's EDID where the system has one,
// else its connector's name. Settings that belong to a display are stored under it.
QString screenID(const QScreen *screen);

// The identifier settings were stored under before: the decimal number the system gives the
// display's connector, "0" when it has none.
QString legacyScreenID(const QScreen *screen);
