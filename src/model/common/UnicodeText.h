#pragma once

#include <QString>
#include <QStringView>

// The text rules of the command bar and the clipboard history: a character is what a reader
// sees as one (an extended grapheme cluster), and trimming takes blanks, not line breaks,
// unless line breaks are asked for.
namespace UnicodeText {

// A space, a tab or another Unicode space separator (no-break, em, ideographic space...).
bool isBlank(QChar c);
// A line feed, vertical tab, form feed, carriage return, next line, line or paragraph
// separator.
bool isLineBreak(QChar c);

// The text without blanks at either end; line breaks stay (QString::trimmed takes them too).
QString trimmed(const QString &text);
// The text without blanks and line breaks at either end.
QString trimmedWithLineBreaks(const QString &text);

// How many characters the text holds.
qsizetype characterCount(QStringView text);
// The first `count` characters of the text, or all of it when it holds fewer. Looks at no more
// of the text than it keeps.
QString leftCharacters(const QString &text, qsizetype count);

} // namespace UnicodeText
