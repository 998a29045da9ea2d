#pragma once

#include "model/commandbar/CommandItem.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

// The match texts of a list of items as the ranking folds them (lowercased, composed, split into
// characters), side by side in one text: made once for a list ranked at every keystroke
// (CommandRanking::folded), so the ranking reads them in order instead of folding each item's
// text again.
struct FoldedTexts
{
    struct Span
    {
        // Where the item's folded text lies in `text`.
        qsizetype start;
        qsizetype length;
        // Where the starts of its characters lie in `starts`: `characters` + 1 offsets into the
        // folded text, the last its end. -1 while each code unit is a character of its own.
        qsizetype firstStart;
        qsizetype characters;
        // qHash(id) with seed 0, so that the usage records need only be looked up for ids they
        // may hold, and whether the id is plain ASCII (ordered as it is).
        std::size_t idHash;
        bool plainId;
    };

    QString text;
    std::vector<qsizetype> starts;
    std::vector<Span> spans;
};

// The candidates of one keystroke in the order they are ranked, kept as the lists they come in:
// a list of thousands of app items that the sources keep between keystrokes is shared, never
// copied item by item.
class CommandCandidates
{
public:
    struct Part
    {
        QList<CommandItem> items;
        // Null when not made for these items.
        std::shared_ptr<const FoldedTexts> folded;
    };

    void append(const Part &part)
    {
        if (!part.items.isEmpty()) {
            m_parts.append(part);
            m_size += part.items.size();
        }
    }
    void append(const QList<CommandItem> &items) { append(Part { items, nullptr }); }
    void append(CommandItem item) { append(QList<CommandItem> { std::move(item) }); }

    const QList<Part> &parts() const { return m_parts; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Every candidate, in order, as one list.
    operator QList<CommandItem>() const
    {
        QList<CommandItem> all;
        all.reserve(m_size);
        for (const Part &part : m_parts) {
            all.append(part.items);
        }
        return all;
    }

private:
    QList<Part> m_parts;
    qsizetype m_size = 0;
};
