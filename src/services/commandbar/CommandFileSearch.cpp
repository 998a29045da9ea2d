#include "services/commandbar/CommandFileSearch.h"

#include "model/common/BlockingPool.h"
#include "model/tools/FileNameSearch.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

CommandFileSearch::CommandFileSearch(QString root, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
{
}

CommandFileSearch::~CommandFileSearch()
{
    stop();
}

void CommandFileSearch::start(const QString &text)
{
    stop();
    const quint64 generation = ++m_generation;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    // A walk may wait on a slow or hung mount under the home folder.
    static QThreadPool &walks = BlockingPool::make(2);
    QtConcurrent::run(&walks, [root = m_root, text, cancelled] {
        QList<QFileInfo> matches
            = FileNameSearch::newest(root, text, int(keptResults), walkedEntries, cancelled.get());
        if (cancelled->load(std::memory_order_relaxed)) {
            return QList<CommandItem>();
        }
        return items(std::move(matches));
    }).then(this, [this, generation](const QList<CommandItem> &found) {
        // A walk that ended before this continuation was attached runs it at once, inside
        // start(): the answer still waits for the event loop, as every other answer does.
        QMetaObject::invokeMethod(
            this,
            [this, generation, found] {
                // A walk that was stopped or superseded on its way back says nothing.
                if (generation != m_generation || !m_cancelled) {
                    return;
                }
                m_cancelled.reset();
                Q_EMIT finished(found);
            },
            Qt::QueuedConnection);
    });
}

void CommandFileSearch::stop()
{
    if (m_cancelled) {
        m_cancelled->store(true, std::memory_order_relaxed);
        m_cancelled.reset();
    }
}

QList<CommandItem> CommandFileSearch::items(QList<QFileInfo> matches)
{
    // Each QFileInfo reads its date once and keeps it for the comparisons that follow.
    const auto newer = [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime first = a.lastModified();
        const QDateTime second = b.lastModified();
        if (first != second) {
            return first > second;
        }
        return a.filePath() < b.filePath();
    };
    const qsizetype count = std::min(keptResults, matches.size());
    std::partial_sort(matches.begin(), matches.begin() + count, matches.end(), newer);

    QList<CommandItem> found;
    found.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QFileInfo &match = matches.at(i);
        const QString path = match.filePath();
        found.append({ QStringLiteral("file:") + path,
                       CommandItem::Kind::file,
                       match.fileName(),
                       match.path(),
                       QStringLiteral("doc"),
                       path,
                       {},
                       {},
                       std::max(0.0, 0.25 - 0.01 * double(i)) });
    }
    return found;
}
