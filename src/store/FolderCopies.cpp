#include "store/FolderCopies.h"

#include "store/FileShelf.h"

#include <QDir>
#include <QFutureWatcher>
#include <QPromise>
#include <algorithm>
#include <memory>

namespace {

constexpr int progressScale = 1000;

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
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this,
            [this, watcher](int done) { advanced(watcher, done); });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { ended(watcher); });
    watcher->setFuture(promise->future());
    m_copies.append(Copy { folderKey(folder), watcher, 0 });

    m_pool.start([promise, paths, folder] {
        promise->start();
        promise->setProgressRange(0, progressScale);
        const qint64 total = FileShelf::sizeOf(paths);
        qint64 written = 0;
        FileShelf::CopyControl control;
        control.stopped = [&promise] { return promise->isCanceled(); };
        control.copied = [&](qint64 count) {
            written += count;
            if (total > 0) {
                promise->setProgressValue(int(std::min(written, total) * progressScale / total));
            }
        };
        promise->addResult(FileShelf::copyIntoFolder(paths, folder, control));
        promise->finish();
    });
    Q_EMIT changed();
}

bool FolderCopies::isCopyingInto(const QString &folder) const
{
    return progress(folder).has_value();
}

std::optional<double> FolderCopies::progress(const QString &folder) const
{
    const QString key = folderKey(folder);
    int count = 0;
    int done = 0;
    for (const Copy &copy : m_copies) {
        if (copy.folder == key) {
            ++count;
            done += copy.done;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return double(done) / (double(count) * progressScale);
}

void FolderCopies::advanced(QFutureWatcher<QStringList> *watcher, int done)
{
    for (Copy &copy : m_copies) {
        if (copy.watcher == watcher && copy.done != done) {
            copy.done = done;
            Q_EMIT changed();
        }
    }
}

void FolderCopies::ended(QFutureWatcher<QStringList> *watcher)
{
    const auto found = std::find_if(m_copies.begin(), m_copies.end(),
                                    [watcher](const Copy &copy) { return copy.watcher == watcher; });
    if (found == m_copies.end()) {
        return;
    }
    const QString folder = found->folder;
    m_copies.erase(found);
    const QFuture<QStringList> future = watcher->future();
    const QStringList failures = future.resultCount() > 0 ? future.result() : QStringList();
    watcher->deleteLater();
    Q_EMIT changed();
    Q_EMIT finished(folder, failures);
}
