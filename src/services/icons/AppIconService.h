#pragma once

#include <QByteArray>
#include <QImage>

class SubjectModule;

// Turns a user's picture into an app icon. Holds no state; safe on any thread.
namespace AppIconService {

// Largest side `shape` makes; icons are drawn at most a few hundred points wide.
constexpr int largestSide = 4096;

// The first image of the bytes, upright, at most 2 × `fitting` pixels on its longer side.
// Throws DomainError "That file couldn't be read as an image." or "That image couldn't be
// decoded. It may be damaged.".
QImage decode(const QByteArray &bytes, int fitting);

// PNG bytes of a `side` × `side` pixel icon: the picture decoded to fit twice the side, scaled
// to cover the square, centred, and cut to the icon outline; outside the outline is fully
// transparent. Throws DomainError with the decoding sentences, "That image couldn't be shaped
// into an icon." (also for a side below 1 or above largestSide) and "That icon couldn't be
// saved.".
QByteArray shape(const QByteArray &bytes, qint64 side);
// The same for a picture decode() gave with a `fitting` of `side`, so that a caller that has
// decoded the picture shapes it without decoding it again.
QByteArray shape(const QImage &picture, qint64 side);

// PNG bytes of the picture's subject on transparency, cropped to it, in its own proportions:
// the picture decoded to fit 512, cut out by the background-removal module (loaded with the
// first removal). Throws DomainError with the decoding sentences, "The subject of that picture
// couldn't be worked out." (also without the module), the no-subject sentence and "The subject
// couldn't be separated from the background.". Blocking; callers run it off the main thread.
QByteArray removingBackground(const QByteArray &bytes);
// The same with the module given: null stands for a module that could not be loaded.
QByteArray removingBackground(const QByteArray &bytes, const SubjectModule *module);

// PNG bytes of the image. Throws DomainError "That icon couldn't be saved.".
QByteArray encodePng(const QImage &image);

} // namespace AppIconService
