#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The emoji and typographic symbols the command bar finds by word and copies.
namespace SymbolTable {

struct Entry
{
    // One character; a few emoji carry the presentation selector U+FE0F, which is copied too.
    QString character;
    // Lower-case words, matched anywhere.
    QString name;
    // Lower-case single words, matched by prefix.
    QStringList keywords;

    bool operator==(const Entry &) const = default;
};

// The 78 entries in their fixed order; built on first use, never changed.
const QList<Entry> &entries();

// Whether the entry answers a query already trimmed, lowercased and at least two characters
// long: a keyword starting with it, or a name containing it.
bool matches(const Entry &entry, const QString &query);

} // namespace SymbolTable
