#include "model/common/DisplayText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace DisplayText {

namespace {

QString withoutDirectionControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isDirectionControl)) {
        return text;
    }
    QString kept = text;
    kept.removeIf(isDirectionControl);
    return kept;
}

QString shortened(const QString &text)
{
    if (text.size() <= maximumLength) {
        return text;
    }
    // Whether a grapheme boundary lies at a position depends only on what comes before it and
    // the character at it, so the start of the text decides as well as the whole.
    const QString start = text.left(maximumLength + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, start);
    graphemes.setPosition(maximumLength);
    qsizetype cut = graphemes.isAtBoundary() ? maximumLength : graphemes.toPreviousBoundary();
    if (cut <= 0) {
        cut = maximumLength;
        if (start.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
    }
    return start.left(cut) + QChar(0x2026);
}

} // namespace

bool isDirectionControl(QChar c)
{
    const char16_t unit = c.unicode();
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

QString clipped(const QString &text)
{
    return withoutDirectionControls(shortened(text));
}

} // namespace DisplayText
