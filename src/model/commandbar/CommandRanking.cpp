#include "model/commandbar/CommandRanking.h"

#include "model/common/UnicodeText.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <deque>
#include <vector>

namespace CommandRanking {

namespace {

// Whether every code unit is a character of its own: ASCII without a CR LF pair.
bool isPlainAscii(QStringView text)
{
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80 || (unit == u'\n' && previous == u'\r')) {
            return false;
        }
        previous = unit;
    }
    return true;
}

// A text lowercased and composed, split into characters. Most titles and queries are plain
// ASCII: those are lowered into the buffer the previous text left, without the normalisation
// and the boundary search, so ranking thousands of items allocates little.
class FoldedText
{
public:
    FoldedText() = default;
    explicit FoldedText(const QString &text) { assign(text); }

    void assign(const QString &text)
    {
        m_starts.clear();
        if (isPlainAscii(text)) {
            m_text.resize(text.size());
            QChar *out = m_text.data();
            const QChar *in = text.constData();
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t unit = in[i].unicode();
                out[i] = QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
            }
            return;
        }
        m_text = text.toLower().normalized(QString::NormalizationForm_C);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
        m_starts.push_back(0);
        for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
            m_starts.push_back(next);
        }
    }

    const QString &text() const { return m_text; }
    bool isSimple() const { return m_starts.empty(); }
    qsizetype count() const { return isSimple() ? m_text.size() : qsizetype(m_starts.size()) - 1; }
    // Where character i starts in text(); start(count()) is the text's end.
    qsizetype start(qsizetype i) const { return isSimple() ? i : m_starts[std::size_t(i)]; }
    QStringView character(qsizetype i) const
    {
        return QStringView(m_text).mid(start(i), start(i + 1) - start(i));
    }
    bool isBoundary(qsizetype offset) const
    {
        return isSimple() || std::binary_search(m_starts.begin(), m_starts.end(), offset);
    }

private:
    QString m_text;
    // The start of every character and the end; empty while each code unit is a character.
    std::vector<qsizetype> m_starts;
};

// Whether the query's characters begin the text at `from` (a character start) and end by `to`.
bool startsAt(const FoldedText &text, qsizetype from, qsizetype to, const FoldedText &query)
{
    const qsizetype end = from + query.text().size();
    return end <= to && QStringView(text.text()).mid(from, query.text().size()) == query.text()
        && text.isBoundary(end);
}

bool isWordSeparator(QStringView character)
{
    return character.size() == 1
        && (character[0] == u' ' || character[0] == u'-' || character[0] == u'_' || character[0] == u'.');
}

// Whether a word of the text (pieces between spaces, hyphens, underscores and points) starts
// with the query.
bool wordPrefix(const FoldedText &query, const FoldedText &text)
{
    qsizetype pieceStart = 0;
    const qsizetype count = text.count();
    for (qsizetype i = 0; i <= count; ++i) {
        if (i < count && !isWordSeparator(text.character(i))) {
            continue;
        }
        const qsizetype from = text.start(pieceStart);
        const qsizetype to = text.start(i);
        if (to > from && startsAt(text, from, to, query)) {
            return true;
        }
        pieceStart = i + 1;
    }
    return false;
}

// Each of the query's characters found in order, each at its first place after the previous
// one: tight runs and early starts score higher, between 0.1 and 0.55.
std::optional<double> subsequence(const FoldedText &query, const FoldedText &text)
{
    const qsizetype n = query.count();
    const qsizetype length = text.count();
    if (n == 0) {
        return std::nullopt;
    }
    const bool simple = query.isSimple() && text.isSimple();
    qsizetype position = 0;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype j = 0; j < n; ++j) {
        if (simple) {
            const QChar wanted = query.text().at(j);
            while (position < length && text.text().at(position) != wanted) {
                ++position;
            }
        } else {
            const QStringView wanted = query.character(j);
            while (position < length && text.character(position) != wanted) {
                ++position;
            }
        }
        if (position == length) {
            return std::nullopt;
        }
        if (first < 0) {
            first = position;
        }
        last = position;
        ++position;
    }
    const double span = double(std::max<qsizetype>(last - first + 1, 1));
    const double len = double(std::max<qsizetype>(length, 1));
    return 0.1 + 0.45 * 0.7 * double(n) / span + 0.45 * 0.3 * (1.0 - double(first) / len);
}

std::optional<double> score(const FoldedText &query, const FoldedText &text)
{
    if (query.count() == 0) {
        return 0.5;
    }
    if (text.count() == 0) {
        return std::nullopt;
    }
    if (text.text() == query.text()) {
        return 1.0;
    }
    if (startsAt(text, 0, text.text().size(), query)) {
        return 0.9;
    }
    if (wordPrefix(query, text)) {
        return 0.75;
    }
    return subsequence(query, text);
}

const QString &matchedText(const CommandItem &item)
{
    return item.matchText.isEmpty() ? item.title : item.matchText;
}

// Unicode scalar order of UTF-16 texts: a surrogate (a scalar above U+FFFF) sorts after every
// other code unit, where plain UTF-16 order puts it before U+E000 to U+FFFF.
bool scalarLess(QStringView a, QStringView b)
{
    const auto scalarRank = [](char16_t unit) -> unsigned {
        if (unit >= 0xE000) {
            return unit - 0x800u;
        }
        return unit >= 0xD800 ? unit + 0x2000u : unit;
    };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return scalarRank(a[i].unicode()) < scalarRank(b[i].unicode());
        }
    }
    return a.size() < b.size();
}

struct Scored
{
    double score;
    // The id as it is ordered: composed when it is not ASCII.
    QStringView order;
    qsizetype index;
};

} // namespace

std::optional<double> matchScore(const QString &query, const CommandItem &item)
{
    return score(FoldedText(UnicodeText::trimmed(query)), FoldedText(matchedText(item)));
}

QList<CommandItem> rank(const QList<CommandItem> &items, const QString &query, const CommandUsage &usage,
                        const QDateTime &now, qsizetype limit)
{
    const FoldedText folded(UnicodeText::trimmed(query));
    const bool blank = folded.count() == 0;
    FoldedText text;
    const double nowSeconds = CommandUsage::seconds(now);
    std::vector<Scored> kept;
    kept.reserve(std::size_t(items.size()));
    std::deque<QString> composedIds;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CommandItem &item = items.at(i);
        std::optional<double> match;
        if (blank) {
            match = 0.5;
        } else {
            text.assign(matchedText(item));
            match = score(folded, text);
        }
        if (!match) {
            if (!CommandItem::keptWithoutMatch(item.kind)) {
                continue;
            }
            match = 1.0;
        }
        double boost = 0;
        if (!usage.records.isEmpty()) {
            const auto record = usage.records.constFind(item.id);
            boost
                = CommandUsage::boost(record == usage.records.cend() ? nullptr : &record.value(), nowSeconds);
        }
        const double total = *match * CommandItem::weight(item.kind) + boost + item.sourceRank;
        QStringView order = item.id;
        if (!isPlainAscii(order)) {
            order = composedIds.emplace_back(item.id.normalized(QString::NormalizationForm_C));
        }
        kept.push_back({ total, order, i });
    }

    // A total order (the index last), so a partial sort keeps what a stable sort would.
    const auto better = [](const Scored &a, const Scored &b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        if (a.order != b.order) {
            return scalarLess(a.order, b.order);
        }
        return a.index < b.index;
    };
    const std::size_t count = std::size_t(std::clamp<qsizetype>(limit, 0, qsizetype(kept.size())));
    std::partial_sort(kept.begin(), kept.begin() + std::ptrdiff_t(count), kept.end(), better);

    QList<CommandItem> ranked;
    ranked.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        ranked.append(items.at(kept[i].index));
    }
    return ranked;
}

} // namespace CommandRanking
