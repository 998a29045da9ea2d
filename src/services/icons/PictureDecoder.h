#pragma once

#include <QByteArray>
#include <QImage>

class QImageReader;

// The one bounded decode of user pictures, shared by the picture store's check, the icon
// shaping, the dock background and the clipboard's pictures. Its own allocation limit applies
// to its own decodes alone: Qt's process-wide limit stays as Qt sets it for every other reader.
// Safe on any thread.
namespace PictureDecoder {

// Largest buffer a single decode may allocate, so a small file cannot ask for gigabytes.
constexpr int allocationLimitMegabytes = 512;

// The reader's next image at its full size, in an image allocated here when it takes at most
// `limit` bytes; a null image when it would take more or does not decode. A reader whose size
// or format cannot be told ahead reads within Qt's limit.
QImage readWithin(QImageReader &reader, qint64 limit);

// As decode(), scaled so that its shorter side covers a square of `side` pixels (a picture
// smaller than that is never enlarged), as a thumbnail that fills its frame is drawn from.
QImage covering(const QByteArray &bytes, int side);

// The first image of the bytes, upright (the file's orientation applied), in sRGB, its longer
// side at most `longestSide` pixels; a smaller picture is never enlarged. HEIC goes through
// the HEIC module (libheif, loaded with the first such picture), every other format through Qt's readers.
// With an empty `format` the format is found from the content; a given format ("heic" included) is used as
// is. Throws DomainError "That file couldn't be read as an image." when no format reads the bytes and "That
// image couldn't be decoded. It may be damaged." when decoding fails.
QImage decode(const QByteArray &bytes, int longestSide, const QByteArray &format = {});

// The checks decode() makes before it decodes: a format reads the bytes and their header gives
// a size. Nothing is decoded, so it is cheap enough for the main thread once the picture has been
// decoded elsewhere; a picture damaged past its header passes. Throws what decode() throws.
void checkHeader(const QByteArray &bytes, const QByteArray &format = {});

// The format the bytes begin as, by their signature alone: "png", "jpeg", "heic" (an ISO media
// file branded HEIC, not other HEIF kinds), "webp", or empty for anything else.
QByteArray signatureFormat(const QByteArray &bytes);

} // namespace PictureDecoder
