#pragma once

#include <QString>

// The live data a family's tile reads beyond its own widget and the settings, so that a tile
// follows those feeds alone and draws again only when one of them published.
struct TileFeeds
{
    // The widget's own remote value (weather, readings of web services, a clock's weather line).
    bool remote = false;
    bool events = false;
    bool reminders = false;
    bool recording = false;
    bool photo = false;
    bool runningApps = false;
    bool todos = false;
    bool clipboard = false;

    bool operator==(const TileFeeds &) const = default;

    static TileFeeds of(const QString &family);
};
