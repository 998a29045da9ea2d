#pragma once

#include <QString>

// One application the user can pick: a desktop entry of an application folder.
struct InstalledApp
{
    // The desktop entry file, absolute, without a trailing separator.
    QString path;
    // Its Name=, or its id when it has none.
    QString name;
    // Its Icon=: a theme icon name or a picture file's path.
    QString iconName;
    // Its desktop entry id: the path below its application folder, "/" made "-", without
    // ".desktop".
    QString desktopId;

    bool operator==(const InstalledApp &) const = default;
};
