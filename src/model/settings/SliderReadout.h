#pragma once

#include <QString>

// The text beside a settings slider, from the value it shows and the unit it is in.
namespace SliderReadout {

// "×": two decimals and the sign ("0.85×"). "%": the value is a fraction, shown as a whole
// percentage truncated toward zero ("35 %"). "s": two decimals, a blank and the unit
// ("0.12 s"). Any other unit: the value truncated toward zero
// to a whole number, a blank and the unit ("12 px"). Numbers are written in the C locale.
QString text(double value, const QString &suffix);

// The value truncated toward zero and held within the 64-bit range; 0 for not-a-number.
qint64 whole(double value);

} // namespace SliderReadout
