#pragma once

#include <QString>
#include <array>

// One result of the command bar, from whichever source offered it.
struct CommandItem
{
    // Where the item comes from; decides its weight in the ranking and what activating it does.
    // The order is the index into kindWeights.
    enum class Kind
    {
        app,
        file,
        widget,
        clipboard,
        calculation,
        symbol,
        web,
    };

    // The kind's prefix followed by a key of the source's (a file's full path, a widget kind...);
    // also the key of the item's usage record.
    QString id;
    Kind kind = Kind::app;
    // The first line; matched against the query when matchText is empty.
    QString title;
    QString subtitle;
    // The name of the symbol drawn for the item ("doc" for files).
    QString symbol;
    // The file or desktop entry of an app or a file; empty for the other kinds. An item with a
    // path can be shown in its folder and its path copied.
    QString path;
    // What activation uses: the widget kind to add, the text to copy or the address to open.
    QString payload;
    // When not empty, matched against the query instead of the title.
    QString matchText;
    // Added to the item's score; chosen by its source.
    double sourceRank = 0;

    bool operator==(const CommandItem &) const = default;

    // How much a match of each kind counts, by the kind's position: a calculation comes first,
    // a web item, which matches any query, last.
    static constexpr std::array<double, 7> kindWeights { 1.0, 0.5, 0.8, 0.7, 3.0, 0.6, 0.1 };

    static double weight(Kind kind) { return kindWeights[static_cast<std::size_t>(kind)]; }
    // Items of these kinds stay in the results when the query does not match them.
    static bool keptWithoutMatch(Kind kind) { return kind == Kind::calculation || kind == Kind::web; }
};
