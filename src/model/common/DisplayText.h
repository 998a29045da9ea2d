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
// text than it keeps. Only a FIRST STRONG ISOLATE that a POP DIRECTIONAL ISOLATE closes, with no
// other control between them, stays with it: such a pair keeps the direction of what it holds to
// itself and reorders nothing else, and sentences put it around the texts they quote.
QString clipped(const QString &text);

// A text of the user's or from outside (a name, a title, a path) as a sentence of ours holds
// it: clipped, without any direction control of its own, between a FIRST STRONG ISOLATE and its
// POP DIRECTIONAL ISOLATE (U+2068, U+2069). A name written right to left then keeps its own
// order without turning the sentence around it ("“שלום” is now a profile." keeps its full stop
// at the right). For sentences only: what is stored, copied or used as a name keeps the text
// as it is.
QString isolated(const QString &text);

// The same between curly quotes: “…”.
QString quoted(const QString &text);

} // namespace DisplayText
