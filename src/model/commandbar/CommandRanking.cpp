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

// ASCII lowercased, code unit by code unit.
void lowerAscii(QStringView text, QChar *out)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        *out++ = QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
    }
}

// Lowercased and composed, as matching compares texts; the start of every character and the
// text's end go into `starts`, unless each code unit is a character of its own (most texts,
// accented ones included once composed), when `starts` is left empty.
QString fold(const QString &text, std::vector<qsizetype> &starts)
{
    QString folded = text.toLower().normalized(QString::NormalizationForm_C);
    const std::size_t first = starts.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, folded);
    starts.push_back(0);
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        starts.push_back(next);
    }
    if (qsizetype(starts.size() - first) == folded.size() + 1) {
        starts.resize(first);
    }
    return folded;
}

// A text lowercased and composed, split into characters. Most titles and queries are plain
// ASCII: those are lowered into the buffer the previous text left, without the normalisation
// and the boundary search, so ranking thousands of items allocates little. A list's texts are
// folded once (FoldedTexts) and read where they lie.
class FoldedText
{
public:
    FoldedText() = default;
    explicit FoldedText(const QString &text) { assign(text); }

    void assign(const QString &text)
    {
        m_ownStarts.clear();
        if (isPlainAscii(text)) {
            m_text.resize(text.size());
            lowerAscii(text, m_text.data());
        } else {
            m_text = fold(text, m_ownStarts);
        }
        m_view = m_text;
        m_starts = m_ownStarts.data();
        m_startCount = qsizetype(m_ownStarts.size());
    }

    // A text folded before, read where it lies with its `startCount` character starts (none
    // while each code unit is a character).
    void assignFolded(QStringView text, const qsizetype *starts, qsizetype startCount)
    {
        m_view = text;
        m_starts = starts;
        m_startCount = startCount;
    }

    QStringView text() const { return m_view; }
    bool isSimple() const { return m_startCount == 0; }
    qsizetype count() const { return isSimple() ? m_view.size() : m_startCount - 1; }
    // Where character i starts in text(); start(count()) is the text's end.
    qsizetype start(qsizetype i) const { return isSimple() ? i : m_starts[i]; }
    QStringView character(qsizetype i) const { return m_view.mid(start(i), start(i + 1) - start(i)); }
    bool isBoundary(qsizetype offset) const
    {
        return isSimple() || std::binary_search(m_starts, m_starts + m_startCount, offset);
    }

private:
    QString m_text;
    std::vector<qsizetype> m_ownStarts;
    QStringView m_view;
    // The start of every character and the end; none while each code unit is a character.
    const qsizetype *m_starts = nullptr;
    qsizetype m_startCount = 0;
};

// Whether the query's characters begin the text at `from` (a character start) and end by `to`.
bool startsAt(const FoldedText &text, qsizetype from, qsizetype to, const FoldedText &query)
{
    const qsizetype end = from + query.text().size();
    return end <= to && text.text().mid(from, query.text().size()) == query.text() && text.isBoundary(end);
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

// Whether the text holds the query's code units at `at`.
bool holdsAt(QStringView text, qsizetype at, QStringView query)
{
    return at + query.size() <= text.size()
        && std::char_traits<char16_t>::compare(text.utf16() + at, query.utf16(), std::size_t(query.size()))
        == 0;
}

bool isWordSeparator(char16_t unit)
{
    return unit == u' ' || unit == u'-' || unit == u'_' || unit == u'.';
}

// The word prefix of two texts whose code units are characters, read in place: the same
// answer as wordPrefix() for them, in a fraction of the time (the bar asks it of every app at
// every keystroke).
bool simpleWordPrefix(QStringView query, QStringView text)
{
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isWordSeparator(text[i].unicode())) {
            continue;
        }
        if (i - pieceStart >= query.size() && holdsAt(text, pieceStart, query)) {
            return true;
        }
        pieceStart = i + 1;
    }
    return false;
}

std::optional<double> score(const FoldedText &query, const FoldedText &text)
{
    if (query.count() == 0) {
        return 0.5;
    }
    if (text.count() == 0) {
        return std::nullopt;
    }
    if (query.isSimple() && text.isSimple()) {
        if (text.text().size() == query.text().size() && holdsAt(text.text(), 0, query.text())) {
            return 1.0;
        }
        if (holdsAt(text.text(), 0, query.text())) {
            return 0.9;
        }
        if (simpleWordPrefix(query.text(), text.text())) {
            return 0.75;
        }
        return subsequence(query, text);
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
    // The position among all candidates, which orders what the score and id leave equal.
    qsizetype index;
    const CommandItem *item;
};

// A total order (the position last), so the best few kept in passing are what a stable sort
// of all of them would put first.
bool better(const Scored &a, const Scored &b)
{
    if (a.score != b.score) {
        return a.score > b.score;
    }
    if (a.order != b.order) {
        return scalarLess(a.order, b.order);
    }
    return a.index < b.index;
}

} // namespace

std::optional<double> matchScore(const QString &query, const CommandItem &item)
{
    return score(FoldedText(UnicodeText::trimmed(query)), FoldedText(matchedText(item)));
}

QList<CommandItem> rank(const CommandCandidates &candidates, const QString &query, const CommandUsage &usage,
                        const QDateTime &now, qsizetype limit)
{
    const std::size_t count = std::size_t(std::clamp<qsizetype>(limit, 0, candidates.size()));
    if (count == 0) {
        return {};
    }
    const FoldedText folded(UnicodeText::trimmed(query));
    const bool blank = folded.count() == 0;
    FoldedText text;
    const double nowSeconds = CommandUsage::seconds(now);
    // The most any record adds now, and the hashes of the ids that have one: an item without a
    // record needs no look-up.
    double largestBoost = 0;
    std::vector<std::size_t> recordHashes;
    recordHashes.reserve(std::size_t(usage.records.size()));
    for (auto it = usage.records.cbegin(); it != usage.records.cend(); ++it) {
        largestBoost = std::max(largestBoost, CommandUsage::boost(&it.value(), nowSeconds));
        recordHashes.push_back(qHash(it.key(), 0));
    }
    std::sort(recordHashes.begin(), recordHashes.end());
    // The best so far, the worst of them first (a heap): a keystroke keeps a dozen of thousands,
    // without a list as long as the candidates.
    std::vector<Scored> best;
    best.reserve(count);
    std::deque<QString> composedIds;
    qsizetype index = -1;
    for (const CommandCandidates::Part &part : candidates.parts()) {
        const FoldedTexts *lowered = part.folded.get();
        for (qsizetype i = 0; i < part.items.size(); ++i) {
            ++index;
            const FoldedTexts::Span *span = lowered ? &lowered->spans[std::size_t(i)] : nullptr;
            const CommandItem &item = part.items.at(i);
            std::optional<double> match;
            if (blank) {
                match = 0.5;
            } else {
                if (span) {
                    const bool simple = span->firstStart < 0;
                    text.assignFolded(QStringView(lowered->text).mid(span->start, span->length),
                                      simple ? nullptr : lowered->starts.data() + span->firstStart,
                                      simple ? 0 : span->characters + 1);
                } else {
                    text.assign(matchedText(item));
                }
                match = score(folded, text);
            }
            if (!match) {
                if (!CommandItem::keptWithoutMatch(item.kind)) {
                    continue;
                }
                match = 1.0;
            }
            const double weighted = *match * CommandItem::weight(item.kind);
            // Not even the largest boost would lift it past the worst kept: it is not looked up.
            if (best.size() == count && weighted + largestBoost + item.sourceRank < best.front().score) {
                continue;
            }
            double boost = 0;
            if (!recordHashes.empty()
                && (!span || std::binary_search(recordHashes.begin(), recordHashes.end(), span->idHash))) {
                const auto record = usage.records.constFind(item.id);
                boost = CommandUsage::boost(record == usage.records.cend() ? nullptr : &record.value(),
                                            nowSeconds);
            }
            const double total = weighted + boost + item.sourceRank;
            if (best.size() == count && total < best.front().score) {
                continue;
            }
            QStringView order = item.id;
            if (span ? !span->plainId : !isPlainAscii(order)) {
                order = composedIds.emplace_back(item.id.normalized(QString::NormalizationForm_C));
            }
            const Scored scored { total, order, index, &item };
            if (best.size() < count) {
                best.push_back(scored);
                std::push_heap(best.begin(), best.end(), better);
            } else if (better(scored, best.front())) {
                std::pop_heap(best.begin(), best.end(), better);
                best.back() = scored;
                std::push_heap(best.begin(), best.end(), better);
            }
        }
    }
    std::sort_heap(best.begin(), best.end(), better);

    QList<CommandItem> ranked;
    ranked.reserve(qsizetype(best.size()));
    for (const Scored &scored : best) {
        ranked.append(*scored.item);
    }
    return ranked;
}

FoldedTexts folded(const QList<CommandItem> &items)
{
    FoldedTexts texts;
    texts.spans.reserve(std::size_t(items.size()));
    qsizetype length = 0;
    for (const CommandItem &item : items) {
        length += matchedText(item).size();
    }
    texts.text.reserve(length);
    for (const CommandItem &item : items) {
        const QString &text = matchedText(item);
        FoldedTexts::Span span { texts.text.size(), 0, -1, 0, qHash(item.id, 0), isPlainAscii(item.id) };
        if (isPlainAscii(text)) {
            texts.text.resize(span.start + text.size());
            lowerAscii(text, texts.text.data() + span.start);
        } else {
            const std::size_t first = texts.starts.size();
            texts.text += fold(text, texts.starts);
            if (texts.starts.size() > first) {
                span.firstStart = qsizetype(first);
                span.characters = qsizetype(texts.starts.size() - first) - 1;
            }
        }
        span.length = texts.text.size() - span.start;
        texts.spans.push_back(span);
    }
    texts.text.squeeze();
    return texts;
}

QList<CommandItem> rank(const QList<CommandItem> &items, const QString &query, const CommandUsage &usage,
                        const QDateTime &now, qsizetype limit)
{
    CommandCandidates candidates;
    candidates.append(items);
    return rank(candidates, query, usage, now, limit);
}

} // namespace CommandRanking
