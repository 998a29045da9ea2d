#pragma once

// What the pointer is over on a dock: a tile, a running app or a profile tab by its place, or
// the add button.
struct DockTarget
{
    enum class Kind
    {
        none,
        tile,
        app,
        add,
        tab,
    };
    Kind kind = Kind::none;
    int index = -1;

    bool operator==(const DockTarget &) const = default;
};
