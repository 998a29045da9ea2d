#pragma once

#include "icons/Asset.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <mutex>

// The pictures the user gives the dock, each kept once under the SHA-256 of its bytes; the
// configuration refers to them by that id. Any thread may use it; every access takes the
// store's lock. Records are kept in memory only for now: the picture files, the index file and
// the archive folder in the data folder come with the picture store itself.
class AssetStore : public QObject
{
    Q_OBJECT

public:
    // Rooted at `dataFolder`; nothing loaded. `itemLimit` bounds one picture and `totalLimit`
    // all of them, in bytes; `archivedLimit` is the number of pictures the archive keeps.
    AssetStore(QString dataFolder, qint64 itemLimit, qint64 totalLimit, int archivedLimit,
               QObject *parent = nullptr);

    const QString &root() const { return m_root; }
    qint64 itemLimit() const { return m_itemLimit; }
    qint64 totalLimit() const { return m_totalLimit; }
    int archivedLimit() const { return m_archivedLimit; }

    // A copy of the records, oldest addition first.
    QList<Asset> entries() const;

    // Keeps a picture and returns its record; a picture already kept returns its first record
    // unchanged. Throws DomainError for empty bytes, a picture over the per-picture limit and a
    // total over the store's limit.
    Asset add(const QByteArray &bytes, const QString &filename);

    // Forgets every picture whose id is not in `referenced` and returns those records in order.
    QList<Asset> collect(const QSet<QString> &referenced);

    // The lower-case hexadecimal SHA-256 of the bytes.
    static QString identifier(const QByteArray &bytes);
    // The name shown for a picture: the last path component without NUL characters, trimmed,
    // at most 255 characters; "Picture" when nothing is left.
    static QString cleanName(const QString &filename);

Q_SIGNALS:
    void changed();

private:
    const QString m_root;
    const qint64 m_itemLimit;
    const qint64 m_totalLimit;
    const int m_archivedLimit;
    mutable std::recursive_mutex m_lock;
    QList<Asset> m_entries;
};
