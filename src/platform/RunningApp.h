#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>

// One running application as the desktop lists it.
struct RunningApp
{
    qint32 pid = 0;
    // The display name.
    QString name;
    // The desktop entry the app was started from ("bundle"), empty when none matched.
    QString bundlePath;
    // The desktop entry's id ("org.gnome.Nautilus"), empty when none matched.
    QString bundleIdentifier;
    QString iconName;
    // The icon the app's window carries itself; read only when no desktop entry matched.
    QImage icon;
    std::optional<QDateTime> launchDate;
    bool terminated = false;

    bool operator==(const RunningApp &) const = default;
};
