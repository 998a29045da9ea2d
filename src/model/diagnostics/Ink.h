#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The pixels of a captured picture as the ink measure reads them: rows top first, each pixel
// one byte of red, green and blue and, from 32 bits a pixel on, one of alpha (not premultiplied).
struct InkBitmap
{
    const uchar *data = nullptr;
    int width = 0;
    int height = 0;
    qsizetype bytesPerRow = 0;
    int bitsPerPixel = 0;
};

// How much of a picture is drawn, how strongly it stands out from its background, and how much
// is drawn just above its bottom edge; each a fraction from 0 to 1.
struct InkReport
{
    // Pixels that differ from the background by more than 0.06.
    double ink = 0;
    // The difference from the background that at most 0.5 % of the pixels exceed.
    double contrast = 0;
    // Inked pixels of the band just above the bottom edge.
    double bottomEdge = 0;

    bool operator==(const InkReport &) const = default;

    // What is wrong with a render of the family (empty for a window surface): too little ink
    // below `floor`, too little contrast for the density, or, unless it scrolls, content
    // crowding the bottom edge. Empty when it passes.
    QStringList failures(const QString &family, double floor, bool scrolls, double density) const;

    // Families drawn faint on purpose, never judged: "separator" and "space".
    static const QSet<QString> &intentionallyFaint();
};

namespace Ink {

// One luminance a pixel, 0 to 1, rows top first: Rec. 709 weights over the stored values, a
// transparent pixel showing the background level behind it. Empty for a bitmap without data or
// with fewer than 24 bits a pixel.
QList<double> luminances(const InkBitmap &bitmap, double behind);

// The measure of a picture `width` pixels wide; the bottom band keeps `inset` pixels clear of
// the edges.
InkReport measure(const QList<double> &luminances, int width, int inset);

} // namespace Ink
