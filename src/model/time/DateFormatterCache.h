#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unicode/uversion.h>

class QFileSystemWatcher;

// ICU's namespace carries its version; "icu" is only an alias of it.
U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// A date formatter for one Unicode (ICU) pattern, locale and time zone. Immutable once built.
// It takes the user's locale for dates and times (UserLocale's time), and without a zone (or
// with an empty one) ICU's default time zone, at the time it is built.
class DateFormatter
{
public:
    DateFormatter(const QString &pattern, const std::optional<QString> &zone);
    ~DateFormatter();

    DateFormatter(const DateFormatter &) = delete;
    DateFormatter &operator=(const DateFormatter &) = delete;

    // Empty for an invalid instant.
    QString format(const QDateTime &instant) const;
    QString pattern() const { return m_pattern; }

private:
    QString m_pattern;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

// Date formatters shared by the clock tiles, keyed by pattern and time zone. Holds at most 64,
// dropping the oldest built; emptied when the locale or the system time zone changes.
// Main thread only.
class DateFormatterCache : public QObject
{
    Q_OBJECT

public:
    static constexpr int limit = 64;

    static DateFormatterCache &shared();

    // The caller must not change the formatter; later callers get the same object. An empty
    // zone counts as no zone.
    std::shared_ptr<const DateFormatter> formatter(const QString &format,
                                                   const std::optional<QString> &zone = std::nullopt);

    // The current locale's pattern for a time in the short style ("h:mm a" in English), worked
    // out once per locale.
    QString shortTimePattern();
    // The current locale's pattern for a date in the abbreviated style (the month as a short word)
    // and a time in the short style ("MMM d, y, h:mm a" in English), worked out once per locale.
    QString abbreviatedDateTimePattern();
    // The same date without a time ("MMM d, y" in English).
    QString abbreviatedDatePattern();

    // Drops every formatter, so later ones pick up the current locale and time zone.
    void clear();
    int count() const { return static_cast<int>(m_order.size()); }

    // Watches the given files for a time-zone change (normally /etc/localtime and /etc/timezone).
    // Their folders are watched too, since the zone is usually changed by replacing a file or
    // re-pointing a symbolic link, which a watch on the old file never reports.
    explicit DateFormatterCache(const QStringList &zoneFiles, QObject *parent = nullptr);
    ~DateFormatterCache() override;

Q_SIGNALS:
    // The system time zone changed; the cache has already dropped its formatters.
    void zoneChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void timeZoneChanged();
    void watchZoneFiles();
    QByteArray zoneFilesState() const;

    QHash<QString, std::shared_ptr<const DateFormatter>> m_formatters;
    QStringList m_order;
    std::optional<QString> m_shortTimePattern;
    std::optional<QString> m_abbreviatedDateTimePattern;
    std::optional<QString> m_abbreviatedDatePattern;
    QStringList m_zoneFiles;
    QFileSystemWatcher *m_watcher;
    // What the zone files held when last looked at, so that unrelated changes in their folders
    // keep the cache.
    QByteArray m_zoneState;
};
