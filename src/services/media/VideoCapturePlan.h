#pragma once

#include "services/media/VideoViewport.h"

#include <QRect>
#include <QSize>
#include <optional>

// How a browser window is captured for its video: the size the whole window is taken at (it
// fits 1280 × 720 and is never enlarged) and the page's viewport every picture is cut with.
struct VideoCapturePlan
{
    static constexpr int maximumWidth = 1280;
    static constexpr int maximumHeight = 720;
    // The largest picture of the video shown.
    static constexpr int pictureWidth = 640;
    static constexpr int pictureHeight = 360;

    // At least 2 each.
    int width = 2;
    int height = 2;
    VideoViewport viewport;

    bool operator==(const VideoCapturePlan &) const = default;

    // The plan for a viewport; none when the viewport gives no crop of a 1280 × 720 window.
    static std::optional<VideoCapturePlan> make(const VideoViewport &viewport);

    // The size of a picture of `crop`: it fits 640 × 360 and is never enlarged, at least
    // 1 × 1.
    static QSize pictureSize(const QSize &crop);
    // The size of every picture of the video: that of the video's crop of the window taken at
    // the plan's size.
    QSize pictureSize() const;
};
