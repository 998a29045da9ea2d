#include "model/common/UnicodeText.h"

#include <QTextBoundaryFinder>

namespace UnicodeText {

namespace {

template<typename Predicate>
QString trimmedBy(const QString &text, Predicate drop)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text.at(start))) {
        ++start;
    }
    while (end > start && drop(text.at(end - 1))) {
        --end;
    }
    return start == 0 && end == text.size() ? text : text.mid(start, end - start);
}

// Whether each of the first `count` code units is a character of its own: ASCII other than CR
// (which pairs with a following LF).
bool isPlainAscii(QStringView text, qsizetype count)
{
    const qsizetype end = std::min(count, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80 || unit == u'\r') {
            return false;
        }
    }
    return true;
}

} // namespace

bool isBlank(QChar c)
{
    return c == u'\t' || c == u' ' || (c.unicode() >= 0x80 && c.category() == QChar::Separator_Space);
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimmed(const QString &text)
{
    return trimmedBy(text, isBlank);
}

QString trimmedWithLineBreaks(const QString &text)
{
    return trimmedBy(text, [](QChar c) { return isBlank(c) || isLineBreak(c); });
}

qsizetype characterCount(QStringView text)
{
    if (isPlainAscii(text, text.size())) {
        return text.size();
    }
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

QString leftCharacters(const QString &text, qsizetype count)
{
    if (count <= 0) {
        return {};
    }
    // Most text is plain ASCII: the units up to the cut, and the one after it (which could be a
    // mark joining the last character), decide it.
    if (isPlainAscii(text, count + 1)) {
        return text.left(count);
    }
    // A character takes at least one code unit, and whether a position is a boundary depends
    // only on the text before it and the code unit at it: a window of the first code units
    // decides the cut the whole text would.
    qsizetype window = count;
    while (true) {
        // The window ends after the whole code point at `window`.
        qsizetype end = window + 1;
        if (end < text.size() && text.at(end - 1).isHighSurrogate()) {
            ++end;
        }
        const QStringView start = QStringView(text).left(end);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, start.data(), start.size());
        qsizetype seen = 0;
        qsizetype position = 0;
        while (seen < count) {
            const qsizetype next = finder.toNextBoundary();
            if (next == -1) {
                break;
            }
            position = next;
            ++seen;
        }
        if (seen == count && position <= window) {
            return text.left(position);
        }
        if (window >= text.size()) {
            return text;
        }
        window = std::min(text.size(), window * 2);
    }
}

} // namespace UnicodeText
