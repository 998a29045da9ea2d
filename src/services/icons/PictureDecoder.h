#pragma once

#include <QByteArray>
#include <QImage>

// The one bounded decode of user pictures, shared by the picture store's check, the icon
// shaping and the dock background. Safe on any thread.
namespace PictureDecoder {

// Largest buffer a single decode may allocate, so a small file cannot ask for gigabytes.
constexpr int allocationLimitMegabytes = 512;

// The first image of the bytes, upright (the file's orientation applied), in sRGB, its longer
// side at most `longestSide` pixels; a smaller picture is never enlarged. HEIC goes through
// the HEIC module (libheif, loaded with the first such picture), every other format through Qt's readers.
// With an empty `format` the format is found from the content; a given format ("heic" included) is used as
// is. Throws DomainError "That file couldn't be read as an image." when no format reads the bytes and "That
// image couldn't be decoded. It may be damaged." when decoding fails.
QImage decode(const QByteArray &bytes, int longestSide, const QByteArray &format = {});

// The format the bytes begin as, by their signature alone: "png", "jpeg", "heic" (an ISO media
// file branded HEIC, not other HEIF kinds), "webp", or empty for anything else.
QByteArray signatureFormat(const QByteArray &bytes);

} // namespace PictureDecoder
