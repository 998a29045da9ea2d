#pragma once

#include "services/icons/Asset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>

// The pictures the user gives the dock, each kept once as Assets/<id>.<extension> under the
// data folder, named by the SHA-256 of its bytes, and listed in Assets/assets.json; the
// configuration refers to them by that id. Pictures nothing refers to any more move to
// Assets/Archive, which keeps the newest few.
//
// The index is read once per process, on the first operation, and the pictures when asked for,
// each through the bounded reader within its limit. An index that cannot be read or
// fails its checks is never written or deleted: the first operation says where it was kept and
// every later one refuses with the repair sentence, so the pictures survive until the file is
// repaired and the program restarts.
//
// Any thread may use the store. Every operation holds the store's recursive lock across its
// file work and emits changed() while still holding it, so a receiver on the same thread may
// call back into the store. Errors are DomainError sentences for the user, a failed folder
// creation, write or move among them.
class AssetStore : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *folderName = "Assets";
    static constexpr const char *indexFileName = "assets.json";
    static constexpr const char *archiveFolderName = "Archive";
    // Largest index read, which lists thousands of pictures.
    static constexpr qint64 maximumIndexBytes = 8'388'608;

    // Rooted at `dataFolder`; nothing read yet. `itemLimit` bounds one picture and `totalLimit`
    // all of them, in bytes; `archivedLimit` is the number of files the archive keeps.
    AssetStore(QString dataFolder, qint64 itemLimit, qint64 totalLimit, int archivedLimit,
               QObject *parent = nullptr);

    // The type identifiers of the formats kept: PNG, JPEG and HEIC.
    static const QStringList &accepted();

    const QString &root() const { return m_root; }
    qint64 itemLimit() const { return m_itemLimit; }
    qint64 totalLimit() const { return m_totalLimit; }
    int archivedLimit() const { return m_archivedLimit; }
    QString indexPath() const;
    QString archiveFolder() const;
    // Where an entry's picture lies, and where it goes when archived.
    QString filePath(const Asset &asset) const;
    QString archivePath(const Asset &asset) const;
    // Removes what writes of the store under `dataFolder` interrupted by a crash left there (the
    // index's and the pictures' temporary files changed before `before`, the archive's too).
    // Waits for the disk.
    static int removeLeftovers(const QString &dataFolder, const QDateTime &before);

    // A copy of the index as read so far, oldest addition first.
    QList<Asset> entries() const;

    // Reads and checks the index the first time; later calls only refuse an unreadable index.
    // The other operations call it first.
    void load();

    // The exact bytes that were added under the id; their digest is not checked again.
    QByteArray data(const QString &id);

    // How a picture is proven to be one: by decoding it, or by its header alone (format and
    // size) when it was decoded elsewhere, so a large picture never holds the calling thread.
    enum class Check
    {
        decode,
        header,
    };

    // Keeps a picture and returns its entry. A picture already kept returns its first entry
    // unchanged, without signalling; its file is written again when it has gone. Refuses a picture that is
    // not a PNG, JPEG or HEIC that passes `check`, one over the per-picture limit and one that would take the
    // store over its total; a refused or failed addition leaves no file and no entry behind.
    Asset add(const QByteArray &bytes, const QString &filename, Check check = Check::decode);

    // The sentence that refuses a picture of `bytes` over the per-picture limit.
    QString tooLarge(const QString &filename, qint64 bytes) const;

    // Moves every entry whose id is not in `referenced` to the archive and returns those entries
    // in index order. Only the application's own store may call this: others would archive
    // pictures that the real configuration still uses.
    QList<Asset> collect(const QSet<QString> &referenced);

    // The accepted type the content starts like, or empty; nothing is decoded.
    static QString signature(const QByteArray &bytes);
    // The type identifier of an accepted picture that passes `check`, the check add() makes.
    static QString imageType(const QByteArray &bytes, Check check = Check::decode);
    // The lower-case hexadecimal SHA-256 of the bytes.
    static QString identifier(const QByteArray &bytes);
    // The name shown for a picture: the text after the last slash without NUL characters,
    // trimmed, at most 255 characters; "Picture" when nothing is left.
    static QString cleanName(const QString &filename);

Q_SIGNALS:
    // The index changed; emitted on the changing thread with the store's lock held.
    void changed();

private:
    QString folder() const;
    // Writes the entries as the index.
    void save(const QList<Asset> &entries);
    // Moves one entry's picture into the archive; a picture already gone is no error.
    void archive(const Asset &asset);
    // Deletes the oldest archived items beyond the archive's limit, hidden ones and folders
    // too, never what a link points to.
    void trimArchive();

    const QString m_root;
    const qint64 m_itemLimit;
    const qint64 m_totalLimit;
    const int m_archivedLimit;
    mutable std::recursive_mutex m_lock;
    QList<Asset> m_entries;
    bool m_loaded = false;
    bool m_readable = true;
};
