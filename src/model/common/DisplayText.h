#pragma once

#include <QString>

// Text from outside (titles in the configuration, names of apps and windows, service answers,
// clipboard copies) can be megabytes long, and laying out that much freezes any view. Views
// lay out only a display length of it; what is stored stays whole.
namespace DisplayText {

// More than any view shows, in UTF-16 code units.
inline constexpr qsizetype maximumLength = 400;

// The text unchanged when it fits; otherwise its start up to the last grapheme boundary within
// maximumLength, followed by an ellipsis. A single cluster longer than that (a letter under
// thousands of combining marks) is cut at the limit, never inside a surrogate pair. Looks at
// no more of the text than it keeps.
QString clipped(const QString &text);

} // namespace DisplayText
