#pragma once

#include "services/clipboard/ClipboardCapture.h"
#include "services/clipboard/ClipboardEntry.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>

// The clipboard history, newest first, kept in Clipboard/ under the data folder: index.json
// lists every entry and each picture is one PNG named by the SHA-256 of its bytes. Everything
// in the folder is readable by the user alone, as every copy the user made is in it.
//
// The index is read once per process, on the first operation, through the bounded reader and
// never past maximumIndexBytes. An index that cannot be read is never written or deleted: the
// first operation says where it was kept, every later one refuses with the repair sentence, so
// the history survives until the file is repaired.
//
// Any thread may use the store. The index is read and decoded without the store's lock, so a
// reader of items() never waits for the disk; the main thread asks for it with
// loadInBackground() and hears changed() once it has been read. Every changing operation holds
// the store's recursive lock across its file work. changed() is emitted after the lock is
// released, on the thread that made the change: a receiver that loads the history would otherwise
// wait for a reading in the background that waits for the lock. Errors are DomainError
// sentences, a failed folder creation or write among them. A change the index cannot take (a
// full disk) stays shown and is announced all the same before its failure is thrown; a picture
// whose file cannot be written is not kept, and its failure says so.
class ClipboardStore : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *folderName = "Clipboard";
    static constexpr const char *indexFileName = "index.json";
    // Longest text recorded, in bytes of UTF-8.
    static constexpr qsizetype maximumValueBytes = 100'000;
    // Largest picture recorded, in bytes of PNG.
    static constexpr qsizetype maximumImageBytes = 10'485'760;
    // Entries kept that are not favourites.
    static constexpr int pictureLimit = 40;
    static constexpr int otherLimit = 200;
    // Largest index read: every kept text at its longest, escaped, with room for many favourites.
    static constexpr qint64 maximumIndexBytes = 67'108'864;

    // Rooted at `dataFolder`; nothing read yet.
    explicit ClipboardStore(QString dataFolder, QObject *parent = nullptr);
    // Waits for a reading started by loadInBackground().
    ~ClipboardStore() override;

    const QString &root() const { return m_root; }
    QString folder() const;
    QString indexPath() const;

    // A copy of the history, newest first.
    QList<ClipboardEntry> items() const;
    bool isLoaded() const;

    // Reads the index the first time; later calls only refuse an unreadable index. The other
    // operations call it first. It waits for the disk: the main thread uses loadInBackground().
    void load();
    // Starts load() on a worker thread unless the index has been read or is being read, and
    // emits changed() there when it is done. A failure is logged and kept: the next load() says
    // where the index was kept, as a first reading would.
    void loadInBackground();

    // Remembers a capture: a repeat of an entry (same kind and text, or the same picture bytes)
    // moves that entry to the front with a new date; anything else becomes a new entry at the
    // front, and the oldest entries beyond the limits go. Returns the entry, or none for an
    // empty or over-long text and an over-large picture.
    std::optional<ClipboardEntry> record(const ClipboardCapture &capture);

    // Flips the favourite mark of the entry with the id; an unknown id does nothing.
    void toggleFavourite(const QUuid &id);
    // Removes the entry with the id, and its picture when no other entry shows it; an unknown
    // id does nothing.
    void remove(const QUuid &id);
    // Removes every entry, favourites too, and every file of the history's folder.
    void clear();

    // Writes the history when a change to it could not be written (a full disk): what is shown
    // stays, and is written by the next change that can be, or by this at quit. A failure is
    // logged.
    void saveUnsaved();

    // Puts the texts of an older configuration's clipboard list first in the history, in their
    // order: empty texts and texts already in the history are skipped. Then trims the history.
    void migrate(const QStringList &texts);

    // Where an entry's picture lies, or none when it names no picture file. Does not look at
    // the disk.
    std::optional<QString> imageURL(const ClipboardEntry &entry) const;
    // A picture's file name: 64 lower-case hexadecimal digits and ".png". Only such a name is
    // ever made into a path.
    static bool isPictureName(const QString &name);
    // The file name of a picture's bytes.
    static QString pictureName(const QByteArray &png);
    // Removes what writes of the history under `dataFolder` interrupted by a crash left there
    // (the index's and the pictures' temporary files changed before `before`). Waits for the disk.
    static int removeLeftovers(const QString &dataFolder, const QDateTime &before);

    // One line that sums up the newest entry for the clipboard tile; never waits for the disk:
    // before the history has been read it starts the reading and says "Clipboard".
    QString headline();
    // The line for a history, newest first: "Clipboard is empty" for none; for the newest, a
    // file's name, "Image" for a picture, or the text with its line breaks made spaces.
    static QString headline(const QList<ClipboardEntry> &entries);

Q_SIGNALS:
    // The history changed; emitted on the changing thread, after the lock is released.
    void changed();

private:
    // Writes the whole history as the index. Called with the lock held.
    void save();
    // Writes the history after a change to it. A failure leaves the change shown (a full disk
    // keeps a copy in memory until it can be written) and is returned, to pass on after
    // announce(). Called with the lock held.
    std::exception_ptr saveChange();
    // Emits changed(), then throws what saveChange() returned: what is shown changed whether or
    // not it was written, and the tile and the panel that show it follow. Called without the lock.
    void announce(const std::exception_ptr &unsaved);
    // Drops the oldest entries beyond the limits (favourites always stay) and returns the
    // picture files no kept entry names. Called with the lock held.
    QStringList evict();
    // Deletes picture files by name, ignoring failures. Called after the index that no longer
    // names them was saved.
    void deletePictures(const QStringList &names) const;
    // Reads the index unless it has been read, and returns the sentence load() is to throw:
    // where a failed index was kept the first time, the repair sentence later. With
    // `keepFailure` it throws nothing and keeps the first sentence for the next load().
    std::optional<QString> readOnce(bool keepFailure);
    // Throws the repair sentence when the index proved unreadable. Called with the lock held.
    void requireReadable() const;
    // Writes a picture under its digest's name unless that file is there already.
    void writePicture(const QString &name, const QByteArray &png) const;
    // Copies the history for items(), isLoaded() and headline(). Called with the lock held, at
    // every change.
    void publish();

    const QString m_root;
    // Held by load() alone, across the reading, so the index is read once.
    std::mutex m_reading;
    mutable std::recursive_mutex m_lock;
    QList<ClipboardEntry> m_items;
    bool m_loaded = false;
    bool m_readable = true;
    // A change is shown that the index does not hold yet.
    bool m_unsaved = false;
    // The sentence of a failed reading in the background, for the next load() to throw.
    std::optional<QString> m_unsaidFailure;
    bool m_backgroundStarted = false;
    QFuture<void> m_background;
    // What the history shows, copied at each change: the main thread reads it without waiting
    // for the lock, which the recorder holds while it writes a picture or the index.
    mutable std::mutex m_shownLock;
    QList<ClipboardEntry> m_shown;
    bool m_shownLoaded = false;
    // Read and readable, and no failure left to say: load() has nothing to do.
    std::atomic<bool> m_settled = false;
};
