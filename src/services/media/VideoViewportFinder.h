#pragma once

#include "services/media/VideoViewport.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

// Finds where a video plays in small pictures of a whole browser window, for browsers that do
// not say so themselves: each pixel of the pictures is a cell; a cell that changed in two of the
// last few comparisons counts as moving (a page that scrolled or loaded a picture changed once); the largest
// patch of moving cells with the shape of a video (large enough, not too thin, mostly filled) is the
// candidate; and a candidate that stays put over a few pictures in which it moved again is the video. A
// blinking cursor, a spinner or a still page gives none; of a video and a smaller animation beside it, the
// video wins. Once found, the video stays where it is until another patch holds steady elsewhere (the page
// scrolled): a paused video keeps its place. Pure and deterministic: the same pictures give the same answer.
class VideoViewportFinder
{
public:
    // The comparisons a cell's changes are remembered for, and how many of them make it moving.
    static constexpr int memory = 4;
    static constexpr int minimumChanges = 2;
    // Pictures in a row the candidate must hold its place for.
    static constexpr int steadyPictures = 3;
    // A pixel changed when one of its channels moved by more than this.
    static constexpr int threshold = 24;
    // The smallest video, in cells, and its share of the picture.
    static constexpr int minimumWidth = 8;
    static constexpr int minimumHeight = 5;
    static constexpr double minimumShare = 0.01;
    // Widths per height from a phone's upright video to a cinema's.
    static constexpr double narrowest = 0.5;
    static constexpr double widest = 2.6;
    // The share of the candidate's rectangle its moving cells cover at least, and the share
    // that changed in the latest comparison for the picture to count towards steadiness.
    static constexpr double minimumFill = 0.6;
    static constexpr double minimumFresh = 0.25;

    // Takes the next picture; the video's rectangle in the picture's pixels once found. A
    // picture of another size starts the search afresh.
    std::optional<QRect> add(const QImage &picture);
    const std::optional<QRect> &found() const { return m_found; }
    void reset();

    // The largest patch of moving cells shaped like a video in a grid of `size`, row by row.
    static std::optional<QRect> candidate(const QList<bool> &moving, const QSize &size);
    // The viewport of a video at `video` in a picture of `picture`'s size that shows the whole
    // window at `frame`: the page fills the window, so the crop of a picture of the window is
    // the video's place scaled to it.
    static VideoViewport viewport(const QRect &video, const QSize &picture, const QRect &frame);
    // The viewport of a window whose video fills it: a browser full screen.
    static VideoViewport wholeWindow(const QRect &frame);

private:
    QImage m_previous;
    // Per cell, one bit for each of the last comparisons in which it changed.
    QList<quint8> m_history;
    std::optional<QRect> m_candidate;
    int m_steady = 0;
    std::optional<QRect> m_found;
};
