#pragma once

#include <QString>

// Text from outside (titles in the configuration, names of apps and windows, mail subjects,
// service answers, clipboard copies, notifications) becomes display text here, and only here.
// It can be megabytes long, and laying out that much freezes any view: views lay out only a
// display length of it. It can also carry Unicode direction overrides and isolates, which make
// the letters read in another order than they are stored ("gnp.exe" shown as "exe.png"): they
// are dropped. What is stored stays whole.
namespace DisplayText {

// More than any view shows, in UTF-16 code units.
inline constexpr qsizetype maximumLength = 400;

// Whether the character is an explicit direction embedding, override or isolate
// (U+202A to U+202E, U+2066 to U+2069).
bool isDirectionControl(QChar c);

// The text as views show it: unchanged when it fits and holds no direction control; otherwise
// its start up to the last grapheme boundary within maximumLength, followed by an ellipsis, and
// without direction controls. A single cluster longer than that (a letter under thousands of
// combining marks) is cut at the limit, never inside a surrogate pair. Looks at no more of the
// text than it keeps.
QString clipped(const QString &text);

} // namespace DisplayText
