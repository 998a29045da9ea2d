#pragma once

#include "model/configuration/DockWidget.h"
#include "model/tools/FileGallery.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <memory>
#include <optional>

// What a files widget's list depends on. Each part is its own field, so two different inputs
// never share a key.
struct FileLoadKey
{
    QString path;
    QStringList shelf;
    QString screenshotFolder;
    int refresh = 0;

    bool operator==(const FileLoadKey &) const = default;
};

// The list of a files section, read off the main thread. A load whose key differs from the
// running one cancels it and starts anew, so only the newest load's result is ever shown; the
// list already shown stays until then. Main thread only.
class FileListing : public QObject
{
    Q_OBJECT

public:
    explicit FileListing(FileGallery::UserFolders folders, QObject *parent = nullptr);
    ~FileListing() override;

    const QList<QUrl> &files() const { return m_files; }
    const QString &error() const { return m_error; }
    bool isLoading() const { return m_loading; }

    // Starts a load unless one with the same key ran or runs.
    void load(const DockWidget &widget, const QStringList &shelf, const QString &screenshotFolder,
              int refresh);
    // Stops the running load; nothing it finds is shown.
    void cancel();

Q_SIGNALS:
    void changed();

private:
    FileGallery::UserFolders m_folders;
    std::optional<FileLoadKey> m_key;
    QList<QUrl> m_files;
    QString m_error;
    bool m_loading = false;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QFutureWatcher<FileGalleryResult> *m_watcher = nullptr;
};
