#pragma once

// One playback command the user gives: play or pause, next, previous, or move to a position.
struct MediaAction
{
    enum class Kind
    {
        toggle,
        next,
        previous,
        seek,
    };

    Kind kind = Kind::toggle;
    // For a seek, the position to move to, in seconds.
    double target = 0;

    bool operator==(const MediaAction &) const = default;

    static MediaAction toggle() { return { Kind::toggle, 0 }; }
    static MediaAction next() { return { Kind::next, 0 }; }
    static MediaAction previous() { return { Kind::previous, 0 }; }
    static MediaAction seek(double target) { return { Kind::seek, target }; }
};
