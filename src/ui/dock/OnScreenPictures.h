#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

// What the dock last put straight on its window, by rectangle of the window's pixels, so that a
// tile drawn again sends only the pixels that changed: a seconds hand moves across a small part
// of its tile, and a gauge whose reading moved by less than it shows sends nothing. Each
// rectangle keeps two pictures, the one on screen and the one drawn next, used in turn, so that a
// tick allocates nothing.
class OnScreenPictures
{
public:
    // Part of the picture on screen: its pixels (valid until the next canvas) and their place
    // within the rectangle.
    struct Part
    {
        QImage pixels;
        QPoint offset;

        bool isEmpty() const { return pixels.isNull(); }
    };

    // The picture to draw the rectangle into, of the rectangle's size and the format, cleared to
    // transparent.
    QImage &canvas(const QRect &target, QImage::Format format);
    // The canvas drawn for the rectangle now stands for what the window shows there: the part of
    // it that differs from what was put there before (all of it when that is not known; empty
    // when nothing changed).
    Part shown(const QRect &target);
    // The window's pixels are no longer known to be what was put: Qt drew the window, or it was
    // uncovered.
    void forget();

    // The smallest rectangle holding every pixel in which two pictures of one size and format
    // differ; empty when they are alike.
    static QRect differing(const QImage &before, const QImage &after);

private:
    struct Kept
    {
        QRect target;
        QImage onScreen;
        QImage next;
        bool known = false;
    };

    Kept &kept(const QRect &target);

    QList<Kept> m_kept;
};
