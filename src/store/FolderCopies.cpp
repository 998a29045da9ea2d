/*
 * Queues each request as a job on a one-thread pool and reports its outcome through a promise. A
 * watcher on the calling thread hears the job end. Its entry stays listed until then, which is
 * what counts as busy.
 */
#include "store/FolderCopies.h"

#include "store/FileShelf.h"

#include <QDir>
#include <QFutureWatcher>
#include <QPromise>
#include <algorithm>
#include <memory>

namespace {

// Drops trailing and doubled slashes, so "/a//b/" is announced as "/a/b"; the copy itself gets the
// path as given.
QString folderKey(const QString &folder)
{
    return QDir::cleanPath(folder);
}

} // namespace

FolderCopies::FolderCopies(QObject *parent)
    : QObject(parent)
{
    // One at a time: copies side by side would only fight over the same disk.
    m_pool.setMaxThreadCount(1);
}

FolderCopies::~FolderCopies()
{
    // Waiting jobs go first, or the pool would start the next one once the running copy stops.
    m_pool.clear();
    for (const Copy &copy : std::as_const(m_copies)) {
        copy.watcher->disconnect(this);
        copy.watcher->future().cancel();
    }
    m_pool.waitForDone();
}

void FolderCopies::copy(const QStringList &paths, const QString &folder)
{
    auto promise = std::make_shared<QPromise<QStringList>>();
    auto *watcher = new QFutureWatcher<QStringList>(this);
    // Connected before the future is set, so the end can't be missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { ended(watcher); });
    watcher->setFuture(promise->future());
    m_copies.append(Copy { folderKey(folder), watcher });

    m_pool.start([promise, paths, folder] {
        promise->start();
        promise->addResult(
            FileShelf::copyIntoFolder(paths, folder, [&promise] { return promise->isCanceled(); }));
        promise->finish();
    });
}

void FolderCopies::ended(QFutureWatcher<QStringList> *watcher)
{
    const auto found = std::find_if(m_copies.begin(), m_copies.end(),
                                    [watcher](const Copy &copy) { return copy.watcher == watcher; });
    if (found == m_copies.end()) {
        return;
    }
    // Taken before the erase, which invalidates the iterator.
    const QString folder = found->folder;
    m_copies.erase(found);
    const QFuture<QStringList> future = watcher->future();
    const QStringList failures = future.resultCount() > 0 ? future.result() : QStringList();
    watcher->deleteLater();
    Q_EMIT finished(folder, failures);
}
