#include "services/commandbar/CommandBarModel.h"

#include "model/commandbar/CommandRanking.h"
#include "model/common/UnicodeText.h"
#include "platform/Opener.h"

#include <QClipboard>
#include <QGuiApplication>

CommandBarModel::CommandBarModel(Opener &opener, QObject *parent)
    : QObject(parent)
    , m_opener(opener)
{
}

void CommandBarModel::setApps(QList<CommandItem> apps)
{
    m_apps = std::move(apps);
    search();
}

void CommandBarModel::setQuery(const QString &query)
{
    if (query == m_query) {
        return;
    }
    m_query = query;
    search();
}

std::optional<CommandItem> CommandBarModel::selected() const
{
    if (m_selected < 0 || m_selected >= m_results.size()) {
        return std::nullopt;
    }
    return m_results.at(m_selected);
}

void CommandBarModel::moveSelection(int step)
{
    const qsizetype count = m_results.size();
    if (count == 0) {
        return;
    }
    m_selected = int(((m_selected + step) % count + count) % count);
    Q_EMIT changed();
}

void CommandBarModel::opened()
{
    m_query.clear();
    search();
}

void CommandBarModel::stopFileSearch()
{
    // Files are not searched yet; nothing runs in the background.
}

void CommandBarModel::clear()
{
    m_query.clear();
    m_results.clear();
    m_files.clear();
    m_selected = 0;
    Q_EMIT changed();
}

void CommandBarModel::copyPath(const CommandItem &item)
{
    if (item.path.isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(item.path);
}

void CommandBarModel::revealInFinder(const CommandItem &item)
{
    if (item.path.isEmpty()) {
        return;
    }
    m_opener.reveal(item.path);
}

bool CommandBarModel::activate(const CommandItem &item)
{
    if (item.path.isEmpty()) {
        return false;
    }
    if (Opener::isDesktopEntry(item.path)) {
        m_opener.launchEntry(item.path, {});
    } else {
        m_opener.open(item.path);
    }
    return true;
}

void CommandBarModel::search()
{
    m_files.clear();
    m_selected = 0;
    const QString query = UnicodeText::trimmed(m_query);
    m_results = query.isEmpty()
        ? QList<CommandItem>()
        : CommandRanking::rank(m_apps, query, {}, QDateTime::currentDateTimeUtc(), maximumResults);
    Q_EMIT changed();
}
