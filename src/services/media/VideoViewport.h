#pragma once

#include <QJsonValue>
#include <QRect>
#include <optional>

// What a browser page reports about the video playing in it: the video element's rectangle in
// the page's visible area (y grows downward), the sizes of that area and of the whole window,
// and the window's place on the screen. Lengths in the page's units.
struct VideoViewport
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double outerWidth = 0;
    double outerHeight = 0;
    double innerWidth = 0;
    double innerHeight = 0;
    double screenX = 0;
    double screenY = 0;

    // Exact: any change by any amount is a different viewport.
    bool operator==(const VideoViewport &) const = default;

    // The viewport of a decoded "viewport" object: all ten keys present as numbers, each finite
    // and of magnitude below 100000; other keys are ignored. Absent for anything else, also
    // for an absent value (undefined).
    static std::optional<VideoViewport> decode(const QJsonValue &value);

    // Where the visible video lies in a picture of the whole window (outer frame included)
    // of the given pixel size: whole pixels, origin top-left, y down, the exact rectangle
    // rounded outward. Absent when the numbers cannot be trusted (a non-finite field, a video
    // or page of 1 unit or less, an inner area larger than the window, side chrome over 32 or
    // top chrome over 160 units, a negative top inset), for an empty picture, and when 1 unit
    // or less of the video is visible.
    std::optional<QRect> crop(int imageWidth, int imageHeight) const;
};
