#include "services/clipboard/ClipboardStore.h"

#include <QDir>
#include <QSet>
#include <algorithm>

ClipboardStore::ClipboardStore(QString dataFolder, QObject *parent)
    : QObject(parent)
    , m_root(std::move(dataFolder))
{
}

QList<ClipboardEntry> ClipboardStore::items() const
{
    const std::lock_guard lock(m_lock);
    return m_items;
}

bool ClipboardStore::isLoaded() const
{
    const std::lock_guard lock(m_lock);
    return m_loaded;
}

void ClipboardStore::load()
{
    const std::lock_guard lock(m_lock);
    m_loaded = true;
}

void ClipboardStore::migrate(const QStringList &texts)
{
    load();
    {
        const std::lock_guard lock(m_lock);
        if (texts.isEmpty()) {
            return;
        }
        // Taken before the walk, so a text listed twice is migrated twice.
        QSet<QString> existing;
        for (const ClipboardEntry &entry : std::as_const(m_items)) {
            existing.insert(entry.value);
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Walked backwards with each entry going first, so the texts end up in their given order.
        for (auto text = texts.crbegin(); text != texts.crend(); ++text) {
            if (text->isEmpty() || existing.contains(*text)) {
                continue;
            }
            ClipboardEntry entry;
            entry.id = QUuid::createUuid();
            entry.kind = ClipboardCapture::classify(*text);
            entry.value = *text;
            entry.added = now;
            m_items.prepend(entry);
        }
        evict();
    }
    Q_EMIT changed();
}

std::optional<ClipboardEntry> ClipboardStore::record(const ClipboardCapture &capture)
{
    load();
    ClipboardEntry recorded;
    {
        const std::lock_guard lock(m_lock);
        if (capture.imageData || capture.value.isEmpty()
            || capture.value.toUtf8().size() > maximumValueBytes) {
            return std::nullopt;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Texts that differ only in Unicode normalization are the same copy.
        const QString normalized = capture.value.normalized(QString::NormalizationForm_C);
        const auto repeat = std::find_if(m_items.begin(), m_items.end(), [&](const ClipboardEntry &entry) {
            return entry.kind == capture.kind
                && entry.value.normalized(QString::NormalizationForm_C) == normalized;
        });
        if (repeat != m_items.end()) {
            recorded = *repeat;
            recorded.added = now;
            m_items.erase(repeat);
            m_items.prepend(recorded);
        } else {
            recorded.id = QUuid::createUuid();
            recorded.kind = capture.kind;
            recorded.value = capture.value;
            recorded.added = now;
            m_items.prepend(recorded);
            evict();
        }
    }
    Q_EMIT changed();
    return recorded;
}

void ClipboardStore::evict()
{
    int pictures = 0;
    int others = 0;
    QList<ClipboardEntry> kept;
    kept.reserve(m_items.size());
    for (const ClipboardEntry &entry : std::as_const(m_items)) {
        const bool keep = entry.favorite
            || (entry.kind == ClipboardEntry::Kind::image ? ++pictures <= pictureLimit
                                                          : ++others <= otherLimit);
        if (keep) {
            kept.append(entry);
        }
    }
    m_items = std::move(kept);
}

QString ClipboardStore::headline()
{
    load();
    return headline(items());
}

QString ClipboardStore::headline(const QList<ClipboardEntry> &entries)
{
    if (entries.isEmpty()) {
        return QStringLiteral("Clipboard is empty");
    }
    const ClipboardEntry &newest = entries.first();
    switch (newest.kind) {
    case ClipboardEntry::Kind::file: {
        const QString name = QDir::cleanPath(newest.value).section(QLatin1Char('/'), -1);
        return name.isEmpty() ? newest.value : name;
    }
    case ClipboardEntry::Kind::image:
        return QStringLiteral("Image");
    case ClipboardEntry::Kind::text:
    case ClipboardEntry::Kind::link:
    case ClipboardEntry::Kind::color:
        break;
    }
    QString line = newest.value;
    return line.replace(QLatin1Char('\n'), QLatin1Char(' '));
}
