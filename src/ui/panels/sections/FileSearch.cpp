/*
 * Turns a typed name into file URLs and a status line. run() stops the previous search, settles
 * blank text and an unreadable root at once, and otherwise starts FileNameSearch::find in the
 * background. finish() converts the paths it gets back and emits changed() a second time.
 */
#include "ui/panels/sections/FileSearch.h"

#include "model/tools/FileNameSearch.h"
#include "ui/panels/sections/PanelWork.h"

#include <QFileInfo>

FileSearch::FileSearch(QString root, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
{
}

FileSearch::~FileSearch()
{
    cancel();
}

void FileSearch::run(const QString &text)
{
    cancel();
    // Raised before the early returns too, so an older answer no longer matches: once search 2 has
    // begun, a finish carrying 1 is ignored.
    const quint64 generation = ++m_generation;
    m_results.clear();
    m_loading = false;
    if (FileNameSearch::isBlank(text)) {
        m_message = QStringLiteral("Enter a filename.");
        Q_EMIT changed();
        return;
    }
    if (const QFileInfo root(m_root); !root.isDir() || !root.isReadable()) {
        m_message = QStringLiteral("File search is unavailable.");
        Q_EMIT changed();
        return;
    }
    m_loading = true;
    m_message = QStringLiteral("Searching files…");
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    m_watcher = new QFutureWatcher<QStringList>(this);
    QFutureWatcher<QStringList> *watcher = m_watcher;
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, generation] { finish(generation, watcher->result()); });
    watcher->setFuture(PanelWork::run([root = m_root, text, cancelled] {
        return FileNameSearch::find(root, text, FileNameSearch::resultLimit, cancelled.get());
    }));
    Q_EMIT changed();
}

void FileSearch::cancel()
{
    if (m_cancelled) {
        m_cancelled->store(true, std::memory_order_relaxed);
        m_cancelled.reset();
    }
    // deleteLater() leaves the watcher alive until the event loop runs again, so it is
    // disconnected first to keep a late signal from reaching finish().
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
}

void FileSearch::finish(quint64 generation, const QStringList &paths)
{
    if (generation != m_generation) {
        return;
    }
    // A matching number means no run() came since, so m_watcher is still the watcher that
    // finished.
    m_cancelled.reset();
    m_watcher->deleteLater();
    m_watcher = nullptr;
    m_results.clear();
    for (const QString &path : paths) {
        m_results.append(QUrl::fromLocalFile(path));
    }
    m_loading = false;
    m_message = m_results.isEmpty() ? QStringLiteral("No matching files.")
                                    : QStringLiteral("Showing up to 100 results");
    Q_EMIT changed();
}
