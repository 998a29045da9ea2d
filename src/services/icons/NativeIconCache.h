#pragma once

#include <QCache>
#include <QIcon>
#include <QString>
#include <functional>

struct RunningApp;

// The icons of files and applications, kept for 60 seconds so that views redrawn many times a
// second do not look the same icon up again and again, while a changed icon still shows within
// a minute. Main thread only.
class NativeIconCache
{
public:
    // Seconds on a clock that only moves forward.
    using ClockFunction = std::function<double()>;
    // A file's icon; must always give one.
    using Loader = std::function<QIcon(const QString &path)>;

    static constexpr int capacity = 256;
    static constexpr double lifetime = 60;

    explicit NativeIconCache(ClockFunction clock = monotonicSeconds, Loader loader = loadFileIcon);

    // The one cache every view uses, made on first use with the default clock and loader.
    static NativeIconCache &shared();

    // The icon of a file or bundle, keyed by the path exactly as given.
    QIcon iconForFile(const QString &path);
    // An app with a desktop entry shares that entry's icon; other apps get the icon they
    // carry, or the generic application icon.
    QIcon icon(const RunningApp &app);

    // The key of an app without a desktop entry: "process:<pid>:<launch seconds>", the seconds
    // written with a fractional part ("process:412:1500.25", "process:412:0.0" without a date).
    static QString processKey(const RunningApp &app);

    // Time since boot, not the wall clock: setting the date must not expire or pin entries.
    static double monotonicSeconds();
    // A desktop entry's Icon= from the icon theme or as a picture file; any other path by its
    // MIME type's icon; the style's generic icons when the theme has none.
    static QIcon loadFileIcon(const QString &path);

private:
    struct Entry
    {
        QIcon icon;
        double expires = 0;
    };

    const Entry *fresh(const QString &key, double now) const;
    QIcon sharedGenericIcon(double now);
    void store(const QString &key, const QIcon &icon, double now);

    QCache<QString, Entry> m_cache;
    ClockFunction m_clock;
    Loader m_loader;
};
