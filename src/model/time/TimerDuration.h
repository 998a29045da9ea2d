#pragma once

#include <QString>
#include <optional>

// The length typed into a timer's minutes field.
namespace TimerDuration {

inline constexpr double longest = 1440;

// The minutes when the whole text is one number (C locale, no surrounding spaces) above 0 and
// at most a day; nothing otherwise.
std::optional<double> minutes(const QString &text);

// What a refused length tells the user.
QString refusal();

} // namespace TimerDuration
