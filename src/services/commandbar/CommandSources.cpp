/*
 * Turns a query and the lists behind it into rows for the command bar's ranking. Each source
 * builds its items with an id prefixed by its own name, so that a widget and an application are
 * not counted as one by the usage memory. Gathering tries the calculation first, stops there for
 * an empty query, and otherwise joins the remaining sources in a fixed order with the web item
 * last. Application, widget and clipboard items come through the corpus's caches; the calculation,
 * symbols and web item are built afresh for each query.
 */
#include "services/commandbar/CommandSources.h"

#include "model/commandbar/Calculator.h"
#include "model/commandbar/SymbolTable.h"
#include "model/common/DisplayText.h"
#include "model/common/JsonReader.h"
#include "model/common/UnicodeText.h"

#include <QUrl>
#include <algorithm>

namespace CommandSources {

namespace {

// The start of a copied text as one line: line feeds become spaces, blanks and line breaks at
// the ends go, and at most clipboardTitleLength characters stay. Looks at little more of a long
// copy than it keeps.
QString clipboardTitle(const QString &value)
{
    // Both ends are trimmed by index, so a long copy is not duplicated just to drop its blanks. A
    // text of nothing but blanks leaves start equal to end and gives an empty title, which
    // clipboard() skips.
    const auto isTrimmed = [](QChar c) { return UnicodeText::isBlank(c) || UnicodeText::isLineBreak(c); };
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && isTrimmed(value.at(start))) {
        ++start;
    }
    while (end > start && isTrimmed(value.at(end - 1))) {
        --end;
    }
    const QStringView kept = QStringView(value).mid(start, end - start);
    // Sizes are in UTF-16 units, the limit in characters that may take several units each. Four
    // units per character makes the first window 480.
    qsizetype window = std::min(kept.size(), 4 * clipboardTitleLength);
    while (true) {
        // Replaced before the characters are counted: a CR LF pair is one character, a CR
        // followed by a space two.
        QString part = kept.left(window).toString();
        part.replace(u'\n', u' ');
        const QString title = UnicodeText::leftCharacters(part, clipboardTitleLength);
        // A cut inside the window is where the whole text would be cut.
        if (title.size() < part.size() || window == kept.size()) {
            return title;
        }
        // Nothing was cut although more text follows, so the window grows from 480 to 960 and so
        // on, until a cut falls inside it or it covers the whole text.
        window = std::min(kept.size(), window * 2);
    }
}

} // namespace

std::optional<CommandItem> web(const QString &query)
{
    const QString text = UnicodeText::trimmed(query);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (const std::optional<QString> typed = address(text)) {
        return CommandItem { QStringLiteral("web:") + *typed,
                             CommandItem::Kind::web,
                             text,
                             QStringLiteral("Open"),
                             QStringLiteral("globe"),
                             {},
                             *typed,
                             {},
                             0 };
    }
    // Everything but the unreserved characters is encoded, "+" too: search engines read a
    // plain "+" in a query as a space, which would turn "c++" into "c".
    const QString search = QString::fromLatin1(searchAddress) + QStringLiteral("?q=")
        + QString::fromLatin1(QUrl::toPercentEncoding(text));
    // All searches share one id, so the usage memory counts them as a single item whatever was
    // searched for; a typed address has an id of its own.
    return CommandItem { QStringLiteral("web:search"),
                         CommandItem::Kind::web,
                         QStringLiteral("Search the web for ") + DisplayText::quoted(text),
                         QString::fromLatin1(searchHost),
                         QStringLiteral("magnifyingglass"),
                         {},
                         search,
                         {},
                         0 };
}

std::optional<CommandItem> calculation(const QString &query)
{
    const std::optional<double> value = Calculator::evaluate(query);
    if (!value) {
        return std::nullopt;
    }
    // The formatted result serves as id, title and text to copy, so two queries with the same
    // result give the same id.
    const QString text = Calculator::format(*value);
    return CommandItem { QStringLiteral("calc:") + text,
                         CommandItem::Kind::calculation,
                         text,
                         UnicodeText::trimmed(query) + QStringLiteral(" · copy"),
                         QStringLiteral("equal.square"),
                         {},
                         text,
                         {},
                         0 };
}

QList<CommandItem> apps(const QList<App> &apps)
{
    QList<CommandItem> items;
    items.reserve(apps.size());
    for (const App &app : apps) {
        // The path makes the id, so two applications with the same name stay apart.
        items.append({ QStringLiteral("app:") + app.path,
                       CommandItem::Kind::app,
                       app.name,
                       QStringLiteral("Application"),
                       QStringLiteral("app"),
                       app.path,
                       {},
                       {},
                       0 });
    }
    return items;
}

QList<CommandItem> widgets(const QList<WidgetDefinition> &definitions)
{
    QList<CommandItem> items;
    items.reserve(definitions.size());
    for (const WidgetDefinition &definition : definitions) {
        items.append({ QStringLiteral("widget:") + definition.id,
                       CommandItem::Kind::widget,
                       definition.name,
                       QStringLiteral("Add to dock · ") + definition.category,
                       definition.symbol,
                       {},
                       definition.id,
                       {},
                       0 });
    }
    return items;
}

QList<CommandItem> symbols(const QString &query)
{
    const QString prepared = UnicodeText::trimmed(query).toLower();
    QList<CommandItem> items;
    // Counted in characters, not UTF-16 units, so a single character stored as two units is still
    // too short.
    if (UnicodeText::characterCount(prepared) < 2) {
        return items;
    }
    for (const SymbolTable::Entry &entry : SymbolTable::entries()) {
        if (!SymbolTable::matches(entry, prepared)) {
            continue;
        }
        // The title is the bare symbol, which typed words would not match, so the name and
        // keywords travel with the item as well.
        items.append({ QStringLiteral("symbol:") + entry.character,
                       CommandItem::Kind::symbol,
                       entry.character,
                       entry.name + QStringLiteral(" · copy"),
                       {},
                       {},
                       entry.character,
                       entry.name + u' ' + entry.keywords.join(u' '),
                       0 });
    }
    return items;
}

QList<CommandItem> clipboard(const QList<ClipboardEntry> &entries)
{
    QList<CommandItem> items;
    items.reserve(entries.size());
    // The index is needed for the rank: position 0 gives 0.3, position 10 gives 0.2, and from
    // about position 30 on it stays at 0 instead of turning negative.
    for (qsizetype position = 0; position < entries.size(); ++position) {
        const ClipboardEntry &entry = entries.at(position);
        if (entry.kind == ClipboardEntry::Kind::image || entry.value.isEmpty()) {
            continue;
        }
        const QString title = clipboardTitle(entry.value);
        if (title.isEmpty()) {
            continue;
        }
        // Every position counts, skipped entries too: the newest 0.3, less 0.01 per entry.
        const double rank = std::max(0.0, double(position) * -0.01 + 0.3);
        items.append({ QStringLiteral("clip:") + JsonReader::uuidText(entry.id),
                       CommandItem::Kind::clipboard,
                       title,
                       QStringLiteral("Copy"),
                       QStringLiteral("doc.on.clipboard"),
                       {},
                       entry.value,
                       {},
                       rank });
    }
    return items;
}

CommandCandidates candidates(const QString &query, const Corpus &corpus)
{
    CommandCandidates items;
    if (std::optional<CommandItem> calculated = calculation(query)) {
        items.append(std::move(*calculated));
    }
    if (query.isEmpty()) {
        return items;
    }
    // The cache compares only the list, not the function it is given, so each cache must be used
    // with one source function throughout.
    items.append(corpus.appItems.items(corpus.apps, apps));
    items.append(corpus.widgetItems.items(corpus.widgets, widgets));
    items.append(symbols(query));
    if (corpus.clipboard) {
        items.append(corpus.clipboardItems.items(*corpus.clipboard, clipboard));
    }
    items.append(corpus.files);
    // web() gives an item for any query that is not blank, so a trimmed, non-empty query ends with
    // one.
    if (std::optional<CommandItem> searched = web(query)) {
        items.append(std::move(*searched));
    }
    return items;
}

} // namespace CommandSources
