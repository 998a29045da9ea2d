/*
 * Keeps the picture records in memory, in order of addition, and enforces the size limits on new
 * ones. The picture bytes are only measured and hashed here; the list holds their id, cleaned
 * name, size and time. add and collect change the list under the lock and emit changed after
 * leaving the locked block, so a directly connected slot does not run with the lock held by them.
 * Neither emits when the list stays as it was.
 */
#include "icons/AssetStore.h"

#include "model/DomainError.h"

#include <QCryptographicHash>
#include <QTextBoundaryFinder>

namespace {

// A byte count the way file sizes are shown: decimal units, no decimals for KB, one for MB, two
// above; trailing zeros dropped. Written in the C locale.
QString byteCountText(qint64 bytes)
{
    if (bytes < 1000) {
        return bytes == 1 ? QStringLiteral("1 byte") : QString::number(bytes) + QStringLiteral(" bytes");
    }
    struct Unit
    {
        const char *name;
        int decimals;
    };
    static constexpr Unit units[] = { { "KB", 0 }, { "MB", 1 }, { "GB", 2 }, { "TB", 2 }, { "PB", 2 } };
    double value = static_cast<double>(bytes);
    for (std::size_t index = 0; index < std::size(units); ++index) {
        value /= 1000;
        const bool last = index + 1 == std::size(units);
        // Moves to the next unit once the rounded value would read 1000 or more.
        const QString text = QString::number(value, 'f', units[index].decimals);
        // The rounded text is tested, not the value: 999600 bytes are 999.6 KB, which would read
        // 1000 without decimals, so the loop goes on to 0.9996 MB and shows "1 MB". The last unit
        // takes whatever is left.
        if (text.toDouble() < 1000 || last) {
            QString trimmed = text;
            // Only zeros behind a decimal point may go; without this test "500" KB would shrink to
            // "5".
            if (trimmed.contains(u'.')) {
                while (trimmed.endsWith(u'0')) {
                    trimmed.chop(1);
                }
                if (trimmed.endsWith(u'.')) {
                    trimmed.chop(1);
                }
            }
            return trimmed + u' ' + QLatin1String(units[index].name);
        }
    }
    return {};
}

} // namespace

AssetStore::AssetStore(QString dataFolder, qint64 itemLimit, qint64 totalLimit, int archivedLimit,
                       QObject *parent)
    : QObject(parent)
    , m_root(std::move(dataFolder))
    , m_itemLimit(itemLimit)
    , m_totalLimit(totalLimit)
    , m_archivedLimit(archivedLimit)
{
}

QList<Asset> AssetStore::entries() const
{
    const std::lock_guard lock(m_lock);
    return m_entries;
}

Asset AssetStore::add(const QByteArray &bytes, const QString &filename)
{
    Asset asset;
    {
        const std::lock_guard lock(m_lock);
        if (bytes.isEmpty()) {
            throw DomainError(QStringLiteral("That file is empty."));
        }
        if (bytes.size() > m_itemLimit) {
            throw DomainError(QStringLiteral("“") + filename + QStringLiteral("” is ")
                              + byteCountText(bytes.size())
                              + QStringLiteral(". The largest picture this keeps is ")
                              + byteCountText(m_itemLimit) + QStringLiteral("."));
        }
        const QString id = identifier(bytes);
        // The sum starts with the new picture, and one pass both adds up the kept ones and looks
        // for a duplicate. A duplicate returns before the total is checked, so adding a kept
        // picture again works even when the store is full.
        qint64 total = bytes.size();
        for (const Asset &entry : std::as_const(m_entries)) {
            if (entry.id == id) {
                return entry;
            }
            total += entry.bytes;
        }
        // Reaching the limit exactly is allowed: with a limit of 100 bytes and 70 kept, 30 more
        // fit and 31 are refused.
        if (total > m_totalLimit) {
            throw DomainError(QStringLiteral("Your pictures would come to ") + byteCountText(total)
                              + QStringLiteral(", over the ") + byteCountText(m_totalLimit)
                              + QStringLiteral(" limit. Remove one first."));
        }
        asset.id = id;
        asset.filename = cleanName(filename);
        asset.bytes = bytes.size();
        asset.added = QDateTime::currentDateTimeUtc();
        m_entries.append(asset);
    }
    Q_EMIT changed();
    return asset;
}

QList<Asset> AssetStore::collect(const QSet<QString> &referenced)
{
    QList<Asset> collected;
    {
        // The lock covers both the split and the replacement, so a picture added by another thread
        // meanwhile cannot be lost.
        const std::lock_guard lock(m_lock);
        QList<Asset> kept;
        for (const Asset &entry : std::as_const(m_entries)) {
            (referenced.contains(entry.id) ? kept : collected).append(entry);
        }
        // Nothing to forget: the list is left alone and no signal goes out.
        if (collected.isEmpty()) {
            return collected;
        }
        m_entries = std::move(kept);
    }
    Q_EMIT changed();
    return collected;
}

QString AssetStore::identifier(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString AssetStore::cleanName(const QString &filename)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name. A
    // name ending in a slash leaves nothing and becomes "Picture" below.
    QString name = filename.mid(filename.lastIndexOf(u'/') + 1);
    // NULs go before the trimming, so that spaces they were shielding at either end are trimmed
    // too.
    name.remove(QChar(0));
    name = name.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("Picture");
    }
    // Cut at 255 user-perceived characters, never inside one.
    constexpr int limit = 255;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count == limit) {
            // The position counts UTF-16 units, so the result may be longer than 255 of them when
            // a character takes several.
            return name.left(graphemes.position());
        }
    }
    return name;
}
