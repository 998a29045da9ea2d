/*
 * Lays out text as a block of square dots scaled to a frame and returns the rectangle of each lit
 * dot. The layout step measures the glyphs and fixes pitch and origin; the dot step then walks the
 * same glyphs from that origin. Both must count columns alike, or the text drifts off centre.
 */
#include "model/faces/PixelGlyphs.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace PixelGlyphs {

namespace {

// Built on the first call and kept until the program ends, so the references handed out by glyph()
// remain valid.
const QHash<QChar, QStringList> &table()
{
    static const QHash<QChar, QStringList> glyphs {
        { u'0', { u"111"_s, u"101"_s, u"101"_s, u"101"_s, u"111"_s } },
        { u'1', { u"010"_s, u"110"_s, u"010"_s, u"010"_s, u"111"_s } },
        { u'2', { u"111"_s, u"001"_s, u"111"_s, u"100"_s, u"111"_s } },
        { u'3', { u"111"_s, u"001"_s, u"111"_s, u"001"_s, u"111"_s } },
        { u'4', { u"101"_s, u"101"_s, u"111"_s, u"001"_s, u"001"_s } },
        { u'5', { u"111"_s, u"100"_s, u"111"_s, u"001"_s, u"111"_s } },
        { u'6', { u"111"_s, u"100"_s, u"111"_s, u"101"_s, u"111"_s } },
        { u'7', { u"111"_s, u"001"_s, u"010"_s, u"010"_s, u"010"_s } },
        { u'8', { u"111"_s, u"101"_s, u"111"_s, u"101"_s, u"111"_s } },
        { u'9', { u"111"_s, u"101"_s, u"111"_s, u"001"_s, u"111"_s } },
        { u':', { u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s } },
    };
    return glyphs;
}

int width(const QStringList &rows)
{
    // The first row speaks for the whole glyph, so all rows of a table entry must be equally long.
    return rows.isEmpty() ? 3 : int(rows.first().size());
}

} // namespace

const QStringList &glyph(QChar character)
{
    const auto found = table().constFind(character);
    // The fallback is dereferenced unchecked, so the table must keep its entry for "0".
    return found != table().constEnd() ? found.value() : *table().constFind(u'0');
}

Layout layout(const QString &text, const QSizeF &frame)
{
    Layout result;
    for (const QChar character : text) {
        result.columns += width(glyph(character));
    }
    // One blank column between neighbours: "12:30" takes 4 * 3 + 1 + 4 = 17 columns.
    result.columns += std::max<int>(0, int(text.size()) - 1);
    // Empty text leaves here, before the division by the column count, with a cell of 0.
    if (result.columns == 0) {
        return result;
    }
    // For those 17 columns in a frame of 170 by 100, the width limits the cell to 10 and the
    // origin becomes (0, 25).
    result.cell = std::min(frame.height() / 5, frame.width() / result.columns);
    result.origin
        = QPointF((frame.width() - result.columns * result.cell) / 2, (frame.height() - 5 * result.cell) / 2);
    return result;
}

QList<QRectF> dots(const QString &text, const QSizeF &frame)
{
    const Layout block = layout(text, frame);
    QList<QRectF> result;
    // Dots are one point smaller than the pitch, so at 1 or below they would have no size left.
    if (block.cell <= 1) {
        return result;
    }
    double x = block.origin.x();
    for (const QChar character : text) {
        const QStringList &rows = glyph(character);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            for (qsizetype k = 0; k < rows[r].size(); ++k) {
                if (rows[r][k] == u'1') {
                    result.append(QRectF(x + k * block.cell, block.origin.y() + r * block.cell,
                                         block.cell - 1, block.cell - 1));
                }
            }
        }
        // The extra column is the gap that layout() counted.
        x += (width(rows) + 1) * block.cell;
    }
    return result;
}

} // namespace PixelGlyphs
