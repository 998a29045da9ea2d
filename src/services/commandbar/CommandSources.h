#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "model/commandbar/CommandCandidates.h"
#include "model/commandbar/CommandItem.h"
#include "model/commandbar/CommandRanking.h"
#include "model/commandbar/WebAddress.h"
#include "services/clipboard/ClipboardEntry.h"

#include <QList>
#include <QString>
#include <optional>

// What the command bar offers for a query: one function per source, each turning the query or a
// list of candidates into items for the ranking. Apps, widgets and clipboard entries become
// items wholesale (the ranking drops what does not match); symbols, the calculation and the web
// item depend on the query. Pure; any thread.
namespace CommandSources {

// An installed application: its desktop entry and the name it shows.
struct App
{
    QString path;
    QString name;

    bool operator==(const App &) const = default;
};

// The web search: an HTTPS address whose query parameter "q" carries the text.
inline constexpr const char *searchAddress = "https://duckduckgo.com/";
inline constexpr const char *searchHost = "duckduckgo.com";
// A clipboard item's title keeps this many characters of the copied text.
inline constexpr qsizetype clipboardTitleLength = 120;

// The typed address to open, or a search of the web for the text; none for a blank query.
std::optional<CommandItem> web(const QString &query);
// The value of the query when it is a calculation, formatted in the user's locale.
std::optional<CommandItem> calculation(const QString &query);
QList<CommandItem> apps(const QList<App> &apps);
QList<CommandItem> widgets(const QList<WidgetDefinition> &definitions);
// The symbols whose keyword starts with, or whose name contains, a query of two or more
// characters; in table order.
QList<CommandItem> symbols(const QString &query);
// The entries newest first, as the clipboard store keeps them; pictures and blank copies give
// no item. Newer entries rank a little higher.
QList<CommandItem> clipboard(const QList<ClipboardEntry> &entries);

// The items made from a list by its source, made again only when another list comes: each
// keystroke gathers the same apps, widgets and clipboard entries as the one before, and making
// thousands of items at each one cost more than ranking them.
template<typename Entry>
class ItemCache
{
public:
    using Make = QList<CommandItem> (*)(const QList<Entry> &);

    const CommandCandidates::Part &items(const QList<Entry> &entries, Make make) const
    {
        // The same list's data, held here, which no other list can take over meanwhile.
        if (!m_made || entries.constData() != m_entries.constData() || entries.size() != m_entries.size()) {
            m_entries = entries;
            m_part.items = make(entries);
            m_part.folded = std::make_shared<const FoldedTexts>(CommandRanking::folded(m_part.items));
            m_made = true;
        }
        return m_part;
    }

private:
    mutable QList<Entry> m_entries;
    mutable CommandCandidates::Part m_part;
    mutable bool m_made = false;
};

// Everything the bar ranks for one query, gathered as each keystroke does. A corpus kept from
// one keystroke to the next makes its items once per list; one thread uses it at a time.
struct Corpus
{
    QList<App> apps;
    QList<WidgetDefinition> widgets;
    // None while the clipboard history is off.
    std::optional<QList<ClipboardEntry>> clipboard;
    // The files of the latest file search.
    QList<CommandItem> files;

    ItemCache<App> appItems;
    ItemCache<WidgetDefinition> widgetItems;
    ItemCache<ClipboardEntry> clipboardItems;
};

// The candidates for a query trimmed of blanks: the calculation, then (unless the query is
// empty) the apps, widgets, symbols, clipboard entries, files and the web item.
CommandCandidates candidates(const QString &query, const Corpus &corpus);

} // namespace CommandSources
