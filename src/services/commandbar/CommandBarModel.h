#pragma once

#include "model/commandbar/CommandItem.h"
#include "model/commandbar/CommandUsage.h"
#include "services/commandbar/CommandSources.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class Clock;
class CommandBarOperations;
class CommandFileSearch;
class Opener;
class Pasteboard;
class ScheduledWork;

// The command bar's state: the query, its ranked results with the highlighted row, and the
// search of the home folder by file name. Every change of the query ranks the candidates of
// every source again at once; a query of two or more characters searches files once typing has
// paused. A new list of thousands of installed apps has its items made off the main thread, and
// the list before it is ranked until they are. Carrying out a result opens, adds, copies or opens
// the address, and remembers the use in command-usage.json. Main thread only.
class CommandBarModel : public QObject
{
    Q_OBJECT

public:
    // The pause after the last change of the query before files are searched.
    static constexpr std::chrono::milliseconds fileSearchDelay { 150 };
    // The shortest query, in characters once trimmed, that searches files.
    static constexpr qsizetype fileSearchLength = 2;
    // A new list of more installed apps than this has its items made off the main thread.
    static constexpr qsizetype appsMadeAtOnce = 1000;

    // Files are searched below `home`.
    CommandBarModel(CommandBarOperations &operations, Opener &opener, Pasteboard &pasteboard, Clock &clock,
                    const QString &home, QObject *parent = nullptr);
    ~CommandBarModel() override;

    const QString &query() const { return m_query; }
    // A different query ranks again, highlights the first row and schedules a file search.
    void setQuery(const QString &query);
    // At most CommandRanking::shownResults.
    const QList<CommandItem> &results() const { return m_results; }
    int selection() const { return m_selection; }
    // A row chosen with the pointer; an index outside the results highlights nothing.
    void setSelection(int selection);
    // The highlighted result, none when the selection lies outside the results.
    std::optional<CommandItem> selected() const;
    // A file search has started and its results are not taken yet.
    bool isSearchingFiles() const { return m_searchingFiles; }
    // The file items of the latest finished search.
    const QList<CommandItem> &files() const { return m_files; }
    const CommandUsage &usage() const { return m_usage; }
    // What the bar says about the last result that could not be carried out, until the query
    // changes or the bar hides; empty otherwise.
    const QString &notice() const { return m_notice; }
    // What the bar says when the desktop has nothing to open a web address with.
    static QString unopenedAddressSentence();

    // A new showing of the bar: the usage and the clipboard history are read the first time,
    // then the results of an empty query are published with the first row highlighted.
    void opened();
    // Ranks the candidates of every source, and the latest files, for the query.
    void recompute();
    // Moves the highlight by a step, wrapping around; nothing without results.
    void moveSelection(int step);
    // Carries the item out by its kind and remembers its use; true when the bar should close,
    // which is always but when a web address could not be opened (the notice says so).
    bool activate(const CommandItem &item);
    // Shows the item in its folder and remembers its use; nothing for an item without a path.
    void revealInFinder(const CommandItem &item);
    // Puts the item's path on the clipboard as text; nothing for an item without a path.
    void copyPath(const CommandItem &item);
    // Stops the file search under way; a pending start still runs.
    void stopFileSearch();
    // The bar hid: the search stops, and the query, the results and the files are emptied.
    void clear();

Q_SIGNALS:
    // The query, the results, the selection, the file search or the notice changed.
    void changed();

private:
    void queryChanged();
    void startFileSearch(const QString &text);
    void absorbFileResults(const QList<CommandItem> &items);
    void remember(const CommandItem &item);
    void clampSelection();
    // Takes the installed apps as they are now into the ranking, or starts making their items.
    void followApps();

    CommandBarOperations &m_operations;
    Opener &m_opener;
    Pasteboard &m_pasteboard;
    Clock &m_clock;
    std::unique_ptr<CommandFileSearch> m_fileSearch;
    std::unique_ptr<ScheduledWork> m_fileWork;

    QString m_query;
    QList<CommandItem> m_results;
    int m_selection = 0;
    bool m_searchingFiles = false;
    CommandUsage m_usage;
    bool m_usageLoaded = false;
    QList<CommandItem> m_files;
    QString m_notice;
    // Kept from one keystroke to the next, with the items made from its lists.
    CommandSources::Corpus m_corpus;
    // The list of apps whose items are being made off the main thread; empty when none is.
    QList<CommandSources::App> m_appsComing;
};
