/*
 * Gives a colour scheme its text form; non-dark values read "light".
 */
#include "platform/ColorSchemePreference.h"

QString toString(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}
