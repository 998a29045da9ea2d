/*
 * Reads a widget's files in the background and publishes the answer through changed(). load()
 * compares a key of its inputs with the last one, cancels what still runs and starts
 * FileGallery::load with a shared cancel flag; the watcher's handler then copies the result into
 * the members.
 */
#include "ui/panels/sections/FileListing.h"

#include "model/configuration/WidgetOption.h"
#include "ui/panels/sections/PanelWork.h"

FileListing::FileListing(FileGallery::UserFolders folders, QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
{
}

FileListing::~FileListing()
{
    cancel();
}

void FileListing::load(const DockWidget &widget, const QStringList &shelf, const QString &screenshotFolder,
                       int refresh)
{
    FileLoadKey key { widget.options.value(WidgetOption::path), shelf, screenshotFolder, refresh };
    // The key outlives a finished load, even one that ended in an error, so equal inputs do
    // nothing until cancel() clears it or `refresh` differs.
    if (m_key == key) {
        return;
    }
    cancel();
    // Set after cancel(), which resets m_key.
    m_key = std::move(key);
    m_loading = true;
    m_error.clear();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    m_watcher = new QFutureWatcher<FileGalleryResult>(this);
    QFutureWatcher<FileGalleryResult> *watcher = m_watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        if (watcher != m_watcher) {
            return;
        }
        const FileGalleryResult result = watcher->result();
        m_watcher->deleteLater();
        m_watcher = nullptr;
        m_cancelled.reset();
        m_files = result.urls;
        m_error = result.error;
        m_loading = false;
        Q_EMIT changed();
    });
    // The work holds copies and a share of the flag, not `this`, so it may outlive the listing.
    watcher->setFuture(PanelWork::run([widget, shelf, screenshotFolder, folders = m_folders, cancelled] {
        return FileGallery::load(widget, shelf, screenshotFolder, folders, cancelled.get());
    }));
    Q_EMIT changed();
}

void FileListing::cancel()
{
    if (m_cancelled) {
        m_cancelled->store(true, std::memory_order_relaxed);
        m_cancelled.reset();
    }
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    // A cancelled load must run again when asked for the same key.
    m_key.reset();
}
