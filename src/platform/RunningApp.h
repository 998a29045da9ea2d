#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>

// One running application as the desktop lists it.
struct RunningApp
{
    // The app's process; for an app whose windows name no process, windowKey() of its first
    // window.
    qint32 pid = 0;
    // The display name.
    QString name;
    // The desktop entry the app was started from ("bundle"), empty when none matched.
    QString bundlePath;
    // The desktop entry's id ("org.gnome.Nautilus"), empty when none matched.
    QString bundleIdentifier;
    // The program the process runs ("/usr/bin/firefox"), empty when it cannot be read (another
    // user's process, a window that names no process).
    QString executable;
    QString iconName;
    // The icon the app's window carries itself; read only when no desktop entry matched.
    QImage icon;
    std::optional<QDateTime> launchDate;
    bool terminated = false;

    bool operator==(const RunningApp &) const = default;

    // The stand-in for a process id of an app known only by its window: the window's X id,
    // negated, so it never meets a real process id (X ids fit in 29 bits).
    static constexpr qint32 windowKey(quint32 window) { return -qint32(window & 0x1fffffffu); }
    // The window an app known only by its window is; none for an app with a process.
    static constexpr std::optional<quint32> windowOf(qint32 pid)
    {
        return pid < 0 ? std::optional(quint32(-pid)) : std::nullopt;
    }
};
