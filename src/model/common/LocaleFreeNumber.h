#pragma once

#include <QString>
#include <optional>

// Reads the whole text as one number the way strtod does in the POSIX locale, whatever
// locale the process has. Leading white space and trailing characters are refused; the
// result may be infinite or not a number when the text spells one.
std::optional<double> parseLocaleFreeNumber(const QString &text);

// The shortest decimal text that reads back as the same double, always with a fractional part
// and never in exponent form ("1500.0", "2.5", "1800000000.0"). Used for numbers the store
// writes into widget options.
QString formatLocaleFreeNumber(double value);
