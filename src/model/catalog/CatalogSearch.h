#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// How the widget library finds a widget from what a user types: in its name, its kind, its
// category, and the everyday words people use for it ("wifi" for the quick toggles).
namespace CatalogSearch {

// The words a user may type for a kind beyond its name, kind and category; none for most.
QStringList words(const QString &kind);

// Whether the search text is found, caseless in the locale's language, in the title, the kind,
// the category or one of the kind's words. Canonically equivalent characters match; accents are
// never dropped. The text is taken as typed, untrimmed; an empty one matches everything.
bool matches(const QString &search, const QString &title, const QString &kind, const QString &category,
             const QLocale &locale = QLocale());

} // namespace CatalogSearch
