#pragma once

#include "model/commandbar/CommandItem.h"

#include <QList>
#include <QObject>
#include <optional>

class Opener;

// The command bar's search: the query, its ranked results and the highlighted row. For now it
// ranks the installed applications alone.
class CommandBarModel : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maximumResults = 8;

    explicit CommandBarModel(Opener &opener, QObject *parent = nullptr);

    // The applications the bar can open.
    void setApps(QList<CommandItem> apps);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    const QList<CommandItem> &results() const { return m_results; }
    const QList<CommandItem> &files() const { return m_files; }
    int selectedIndex() const { return m_selected; }
    std::optional<CommandItem> selected() const;

    // Moves the highlight by a step, wrapping around; nothing without results.
    void moveSelection(int step);
    // A new showing of the bar: a blank query and fresh results.
    void opened();
    // Every hiding: the file search stops and the query and both result lists are emptied.
    void stopFileSearch();
    void clear();

    // Puts the item's path on the clipboard as text, when it has one.
    void copyPath(const CommandItem &item);
    // Shows the item's file in the file manager, when it has a path.
    void revealInFinder(const CommandItem &item);
    // Opens the item; true when the bar should close.
    bool activate(const CommandItem &item);

Q_SIGNALS:
    void changed();

private:
    void search();

    Opener &m_opener;
    QList<CommandItem> m_apps;
    QString m_query;
    QList<CommandItem> m_results;
    QList<CommandItem> m_files;
    int m_selected = 0;
};
