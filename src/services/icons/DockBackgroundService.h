#pragma once

#include <QByteArray>
#include <QImage>

// Turns the user's background picture into what the dock draws behind its tiles. Holds no
// state; safe on any thread.
namespace DockBackgroundService {

// The background is drawn behind a dock, never larger than this on its longer side.
constexpr int longestSide = 1024;
// Stronger blurs look no different behind the tiles and only cost time.
constexpr double largestBlur = 40;

// The picture decoded upright at most `longestSide` pixels on its longer side, blurred by a
// Gaussian of standard deviation min(blur, largestBlur) pixels when blur is above 0. Throws
// DomainError "That file couldn't be read as an image.", "That image couldn't be decoded. It
// may be damaged." or "That image couldn't be blurred.".
QImage image(const QByteArray &bytes, double blur);
// A picture image() decoded, blurred as image() does it.
QImage blurPicture(const QImage &picture, double blur);

// image() encoded as PNG; an encoding failure throws DomainError "That background couldn't be
// saved.".
QByteArray render(const QByteArray &bytes, double blur);

// The image blurred by a Gaussian of standard deviation `radius` pixels, approximated by three
// box blurs; edge pixels extend beyond the border so the edges keep their colour. A null image
// when the copy cannot be made.
QImage blurred(const QImage &image, double radius);

} // namespace DockBackgroundService
