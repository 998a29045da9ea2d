#pragma once

#include "model/icons/CustomizedFolder.h"
#include "model/icons/FolderIconCatalog.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

class CustomizedFolderStore;
class FilePicker;
class FolderArtwork;
class FolderIconSetter;

// What the folder icons window shows and does: the library with the user's filter and selected
// icon, the target folder with the identity it had when chosen, the folders already changed, and
// one status line. The list of folders already changed is read off the main thread and shown once
// it has been read. Each action publishes its outcome as that line, failed or not; none throws.
// Setting an icon waits for the desktop off the main thread's back; while it does, the model is
// busy and takes no other action but a folder chosen, which waits. Main thread only.
class FolderIconModel : public QObject
{
    Q_OBJECT

public:
    // Where the model keeps its files and finds its parts; each part outlives the model.
    struct Parts
    {
        // The data folder: customized-folders.json and the applied icons ("FolderIcons").
        QString storeRoot;
        // The library's folder (its catalog.json); empty when this build has none.
        QString library;
        // Where file systems are named by UUID.
        QString volumeFolder;
        FolderArtwork &artwork;
        FolderIconSetter &setter;
        FilePicker &files;
    };

    explicit FolderIconModel(const Parts &parts, QObject *parent = nullptr);
    ~FolderIconModel() override;

    const std::optional<FolderIconCatalog> &catalog() const { return m_catalog; }
    const std::optional<QString> &category() const { return m_category; }
    void setCategory(const std::optional<QString> &category);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    const std::optional<FolderIconEntry> &selected() const { return m_selected; }
    void setSelected(const std::optional<FolderIconEntry> &entry);
    // The folder to change, links resolved.
    const std::optional<QString> &target() const { return m_target; }
    const std::optional<QString> &message() const { return m_message; }
    bool failed() const { return m_failed; }
    const QList<CustomizedFolder> &customized() const { return m_customized; }
    bool isBusy() const { return m_busy; }
    // The library's icons in the chosen category that match the query.
    QList<FolderIconEntry> entries() const;
    // Where applied icons are kept.
    QString iconsFolder() const;

    // The folder becomes the target, or the line says why not and the target stays. Chosen while
    // the model is busy, the last choice waits until it is done and then keeps the line unless
    // it is refused.
    void choose(const QUrl &url);
    // Asks for a folder through the file picker; nothing changes when it is cancelled.
    void chooseFromFileManager();
    // The selected icon on the target; nothing without both.
    void apply();
    // The normal icon back on a changed folder, wherever it is now.
    void reset(const CustomizedFolder &record);
    // The normal icon back on the target; target and selection stay.
    void resetTarget();
    // The picture file of the folder's custom icon, when it has one.
    QCoro::Task<std::optional<QString>> customIcon(QString folder);

Q_SIGNALS:
    // Something the window shows changed.
    void changed();

private:
    QCoro::Task<> applying(QString target, std::optional<FolderIdentity> identity, FolderIconEntry icon);
    QCoro::Task<> resetting(CustomizedFolder record);
    QCoro::Task<> resettingTarget(QString target, std::optional<FolderIdentity> identity);
    void makeTarget(const QUrl &url, bool clearLine);
    // Once the work is done: a folder chosen meanwhile is taken up.
    void takeWaitingChoice();
    void publish(const QString &message, bool failed);

    FolderArtwork &m_artwork;
    FolderIconSetter &m_setter;
    FilePicker &m_files;
    const QString m_root;
    std::optional<FolderIconCatalog> m_catalog;
    std::optional<QString> m_category;
    QString m_query;
    std::optional<FolderIconEntry> m_selected;
    std::optional<QString> m_target;
    std::optional<QString> m_message;
    bool m_failed = false;
    QList<CustomizedFolder> m_customized;
    CustomizedFolderStore *m_store;
    // The first reading of the list of customized folders; its failure's sentence.
    QFutureWatcher<std::optional<QString>> m_loading;
    std::optional<FolderIdentity> m_identity;
    bool m_busy = false;
    std::optional<QUrl> m_waitingChoice;
};
