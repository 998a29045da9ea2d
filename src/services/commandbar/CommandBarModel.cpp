#include "services/commandbar/CommandBarModel.h"

#include "model/catalog/Catalog.h"
#include "model/commandbar/CommandRanking.h"
#include "model/commandbar/CommandUsageStore.h"
#include "model/common/BackgroundPool.h"
#include "model/common/UnicodeText.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "platform/Opener.h"
#include "platform/Pasteboard.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/commandbar/CommandBarOperations.h"
#include "services/commandbar/CommandFileSearch.h"
#include "services/commandbar/CommandSources.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <utility>

CommandBarModel::CommandBarModel(CommandBarOperations &operations, Opener &opener, Pasteboard &pasteboard,
                                 Clock &clock, const QString &home, QObject *parent)
    : QObject(parent)
    , m_operations(operations)
    , m_opener(opener)
    , m_pasteboard(pasteboard)
    , m_clock(clock)
    , m_fileSearch(std::make_unique<CommandFileSearch>(home))
{
    connect(m_fileSearch.get(), &CommandFileSearch::finished, this, &CommandBarModel::absorbFileResults);
}

CommandBarModel::~CommandBarModel() = default;

void CommandBarModel::setQuery(const QString &query)
{
    if (query == m_query) {
        return;
    }
    m_query = query;
    m_notice.clear();
    queryChanged();
}

void CommandBarModel::setSelection(int selection)
{
    if (selection == m_selection) {
        return;
    }
    m_selection = selection;
    Q_EMIT changed();
}

std::optional<CommandItem> CommandBarModel::selected() const
{
    if (m_selection < 0 || m_selection >= m_results.size()) {
        return std::nullopt;
    }
    return m_results.at(m_selection);
}

void CommandBarModel::opened()
{
    if (!m_usageLoaded) {
        m_usageLoaded = true;
        m_usage = CommandUsageStore::load(m_operations.dataFolder());
        // Read off the main thread; the bar goes without clipboard items until it is, and
        // ignores a history that cannot be read (the history keeps its sentence).
        ClipboardStore &history = m_operations.clipboard();
        if (!history.isLoaded()) {
            connect(
                &history, &ClipboardStore::changed, this,
                [this] {
                    if (!m_query.isEmpty()) {
                        recompute();
                    }
                },
                Qt::SingleShotConnection);
            history.loadInBackground();
        }
    }
    setQuery(QString());
    m_selection = 0;
    recompute();
}

void CommandBarModel::queryChanged()
{
    m_selection = 0;
    // The files of the previous search still take part in this one ranking.
    recompute();
    m_fileWork.reset();
    m_files.clear();
    const QString text = UnicodeText::trimmed(m_query);
    if (UnicodeText::characterCount(text) < fileSearchLength) {
        stopFileSearch();
        return;
    }
    const QPointer<CommandBarModel> self(this);
    m_fileWork = m_clock.schedule(fileSearchDelay, [self, text] {
        if (self) {
            self->startFileSearch(text);
        }
    });
}

void CommandBarModel::recompute()
{
    ProbeCounters::bump(Probe::commandBarQuery);
    const QString text = UnicodeText::trimmed(m_query);
    followApps();
    if (!text.isEmpty()) {
        m_corpus.widgets = Catalog::items();
        m_corpus.clipboard.reset();
        if (m_operations.clipboardEnabled()) {
            m_corpus.clipboard = m_operations.clipboard().items();
        }
        m_corpus.files = m_files;
    }
    m_results = CommandRanking::rank(CommandSources::candidates(text, m_corpus), text, m_usage, m_clock.now(),
                                     CommandRanking::shownResults);
    clampSelection();
    Q_EMIT changed();
}

namespace {

bool sameApps(const QList<CommandSources::App> &left, const QList<CommandSources::App> &right)
{
    // The same list's data, held by the model, which no other list can take over meanwhile.
    return left.constData() == right.constData() && left.size() == right.size();
}

} // namespace

void CommandBarModel::followApps()
{
    using AppItems = CommandSources::ItemCache<CommandSources::App>;
    const QList<CommandSources::App> apps = m_operations.apps();
    if (sameApps(apps, m_corpus.apps) || (!m_appsComing.isEmpty() && sameApps(apps, m_appsComing))) {
        return;
    }
    if (apps.size() <= appsMadeAtOnce) {
        m_appsComing.clear();
        m_corpus.apps = apps;
        return;
    }
    // Making the items of 23,000 apps takes a tenth of a second and more: on the main thread it
    // would hold the bar (or the first keystroke after a rescan) that long.
    m_appsComing = apps;
    auto promise = std::make_shared<QPromise<AppItems>>();
    promise->start();
    // Attached before the work starts, so that the result always comes through the event loop.
    promise->future().then(this, [this, apps](const AppItems &made) {
        // A later list took this one's place meanwhile.
        if (!sameApps(apps, m_appsComing)) {
            return;
        }
        m_appsComing.clear();
        m_corpus.apps = apps;
        // The items of the list before are let go off the main thread too.
        BackgroundPool::start([previous = std::exchange(m_corpus.appItems, made)] {});
        if (!UnicodeText::trimmed(m_query).isEmpty()) {
            recompute();
        }
    });
    BackgroundPool::start([promise, apps] {
        AppItems made;
        made.items(apps, CommandSources::apps);
        promise->addResult(made);
        promise->finish();
    });
}

void CommandBarModel::clampSelection()
{
    m_selection = std::min(m_selection, int(std::max<qsizetype>(m_results.size() - 1, 0)));
}

void CommandBarModel::moveSelection(int step)
{
    const qsizetype count = m_results.size();
    if (count == 0) {
        return;
    }
    m_selection = int(((m_selection + step) % count + count) % count);
    Q_EMIT changed();
}

void CommandBarModel::startFileSearch(const QString &text)
{
    stopFileSearch();
    m_searchingFiles = true;
    m_fileSearch->start(text);
    Q_EMIT changed();
}

void CommandBarModel::absorbFileResults(const QList<CommandItem> &items)
{
    m_searchingFiles = false;
    m_files = items;
    recompute();
}

void CommandBarModel::stopFileSearch()
{
    m_fileSearch->stop();
    if (m_searchingFiles) {
        m_searchingFiles = false;
        Q_EMIT changed();
    }
}

void CommandBarModel::clear()
{
    stopFileSearch();
    m_query.clear();
    m_results.clear();
    m_files.clear();
    m_notice.clear();
    m_selection = 0;
    Q_EMIT changed();
}

QString CommandBarModel::unopenedAddressSentence()
{
    return QStringLiteral("Your desktop could not open the web search from here; set a default web browser in "
                          "its settings.");
}

bool CommandBarModel::activate(const CommandItem &item)
{
    remember(item);
    switch (item.kind) {
    case CommandItem::Kind::app:
    case CommandItem::Kind::file:
        // Only an installed desktop entry starts; a program or another entry is shown in its
        // folder, never run.
        if (!item.path.isEmpty()) {
            m_opener.open(item.path);
        }
        break;
    case CommandItem::Kind::widget:
        m_operations.addWidget(item.payload);
        break;
    case CommandItem::Kind::clipboard:
    case CommandItem::Kind::calculation:
    case CommandItem::Kind::symbol:
        m_pasteboard.setText(item.payload);
        break;
    case CommandItem::Kind::web:
        if (const QUrl address(item.payload, QUrl::StrictMode); address.isValid() && !address.isRelative()) {
            if (!m_operations.openAddress(address)) {
                // The bar stays to say so: the click would otherwise seem lost.
                m_notice = unopenedAddressSentence();
                Q_EMIT changed();
                return false;
            }
        }
        break;
    }
    return true;
}

void CommandBarModel::revealInFinder(const CommandItem &item)
{
    if (item.path.isEmpty()) {
        return;
    }
    remember(item);
    m_opener.reveal(item.path);
}

void CommandBarModel::copyPath(const CommandItem &item)
{
    if (item.path.isEmpty()) {
        return;
    }
    m_pasteboard.setText(item.path);
}

void CommandBarModel::remember(const CommandItem &item)
{
    m_usage.record(item.id, m_clock.now());
    CommandUsageStore::save(m_usage, m_operations.dataFolder());
}
