#pragma once

#include "services/clipboard/ClipboardCapture.h"
#include "services/clipboard/ClipboardEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

// The clipboard history, newest first. Any thread may read it; every access takes the store's
// lock. The history is kept in memory only for now: the index file in the data folder and the
// picture files come with the clipboard history itself.
class ClipboardStore : public QObject
{
    Q_OBJECT

public:
    // Longest text recorded, in bytes of UTF-8.
    static constexpr qsizetype maximumValueBytes = 100'000;
    // Entries kept that are not favourites.
    static constexpr int pictureLimit = 40;
    static constexpr int otherLimit = 200;

    // Rooted at `dataFolder`; nothing loaded.
    explicit ClipboardStore(QString dataFolder, QObject *parent = nullptr);

    const QString &root() const { return m_root; }

    // A copy of the history, newest first.
    QList<ClipboardEntry> items() const;
    bool isLoaded() const;

    // Marks the history as looked at; there is no file to read yet. Later calls return at once.
    void load();

    // Whether the history is kept in a file that outlives the program. It is not yet: it lives
    // in memory until the history gets its folder.
    bool isPersistent() const { return false; }

    // Puts the texts of an older configuration's clipboard list first in the history, in their
    // order: empty texts and texts already in the history are skipped. Then trims the history.
    void migrate(const QStringList &texts);

    // Remembers a capture: a repeat of an entry's kind and text moves that entry to the front
    // with a new date, anything else becomes a new entry at the front. Returns the entry, or
    // none for an empty or over-long text and for pictures, which are not kept until the
    // history has its folder.
    std::optional<ClipboardEntry> record(const ClipboardCapture &capture);

    // One line that sums up the newest entry for the clipboard tile; loads the history first.
    QString headline();
    // The line for a history, newest first: "Clipboard is empty" for none; for the newest, a
    // file's name, "Image" for a picture, or the text with its line breaks made spaces.
    static QString headline(const QList<ClipboardEntry> &entries);

Q_SIGNALS:
    // The history changed (also emitted from the thread that changed it).
    void changed();

private:
    // Drops the oldest entries beyond the limits; favourites always stay. Called with the lock held.
    void evict();

    const QString m_root;
    mutable std::recursive_mutex m_lock;
    QList<ClipboardEntry> m_items;
    bool m_loaded = false;
};
