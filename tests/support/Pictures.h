#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

// Real picture files made in memory for the picture tests.
namespace Pictures {

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage solid(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A picture split into vertical bands of the given colours, equally wide.
inline QImage bands(int width, int height, const QList<QColor> &colours)
{
    QImage image = solid(width, height, Qt::transparent);
    QPainter painter(&image);
    const int band = width / int(colours.size());
    for (int index = 0; index < colours.size(); ++index) {
        painter.fillRect(index * band, 0, band, height, colours.at(index));
    }
    return image;
}

inline QByteArray png(const QImage &image)
{
    return encoded(image, "PNG");
}

inline QByteArray jpeg(const QImage &image)
{
    return encoded(image, "JPEG");
}

// A PNG `size` bytes long: a small picture followed by padding, which decoders ignore.
inline QByteArray pngOfSize(qsizetype size, const QColor &colour = Qt::red)
{
    QByteArray bytes = png(solid(4, 4, colour));
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// A PNG whose header is whole and whose image data stops two bytes in: its format and size
// can be read, its pixels cannot.
inline QByteArray pngWithDamagedBody(const QImage &image)
{
    const QByteArray whole = png(image);
    return whole.left(whole.indexOf("IDAT") + 6);
}

// A JPEG carrying an EXIF orientation tag (6: turn 90 degrees clockwise to show it upright).
inline QByteArray jpegWithOrientation(const QImage &image, quint8 orientation)
{
    const QByteArray plain = jpeg(image);
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8); // big-endian TIFF header, first directory at 8
    exif += QByteArray("\0\x01", 2); // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, one value
    exif += char(0);
    exif += char(orientation);
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4); // no next directory
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    return plain.left(2) + segment + plain.mid(2);
}

} // namespace Pictures
