#include "model/common/DisplayText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace DisplayText {

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

QString withoutDirectionControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isDirectionControl)) {
        return text;
    }
    QString kept = text;
    kept.removeIf(isDirectionControl);
    return kept;
}

// The text without direction controls but the first strong isolates that a pop closes with no
// other control between them, each with its pop.
QString withoutLoneDirectionControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isDirectionControl)) {
        return text;
    }
    QString kept;
    kept.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (!isDirectionControl(c)) {
            kept += c;
            continue;
        }
        if (c != firstStrongIsolate) {
            continue;
        }
        const auto next = std::find_if(text.cbegin() + at + 1, text.cend(), isDirectionControl);
        if (next != text.cend() && *next == popDirectionalIsolate) {
            const qsizetype close = next - text.cbegin();
            kept += QStringView(text).mid(at, close - at + 1);
            at = close;
        }
    }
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
    return withoutLoneDirectionControls(shortened(text));
}

QString isolated(const QString &text)
{
    return QChar(firstStrongIsolate) + withoutDirectionControls(shortened(text))
        + QChar(popDirectionalIsolate);
}

QString quoted(const QString &text)
{
    return QChar(0x201C) + isolated(text) + QChar(0x201D);
}

} // namespace DisplayText
