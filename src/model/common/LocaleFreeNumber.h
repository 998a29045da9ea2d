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

// printf's "%.Nf" in the POSIX locale: the exact value of the double rounded to `decimals`
// places, a tie to the even digit (48.5 gives "48", 12.25 gives "12.2"), a full stop as the
// separator and no grouping; a result that reads as zero carries no sign. "inf" and "nan" for
// values that are not finite.
QString formatFixedDecimals(double value, int decimals);
