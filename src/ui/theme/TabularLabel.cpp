/*
 * Lets Qt lay out one line of text and then moves its glyphs so that digits fill equal cells.
 * laidOut() does this for both sizeHint() and draw(), so the room asked for agrees with what is
 * drawn on a raster surface. paintEvent() only chooses the pen and passes the label's own text,
 * font and alignment to draw().
 */
#include "ui/theme/TabularLabel.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

TabularLabel::TabularLabel(const QString &text, const QFont &font, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
}

TabularLabel::Line TabularLabel::laidOut(const QString &text, const QFont &font)
{
    Line result;
    // Stands as the height if no line can be made; the width then stays 0 and there are no runs.
    result.height = QFontMetricsF(font).height();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        return result;
    }
    result.height = line.height();

    QList<QGlyphRun> runs = layout.glyphRuns();
    // The shift adds up from left to right across runs, so they must be visited in the order they
    // stand on the line.
    std::sort(runs.begin(), runs.end(), [](const QGlyphRun &a, const QGlyphRun &b) {
        return a.boundingRect().left() < b.boundingRect().left();
    });
    // Only absolute spacing is a length that can be added to an advance; percentage spacing counts
    // as 0 here.
    const double spacing = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    // How much further right everything after the digits set so far stands.
    double shift = 0;
    for (QGlyphRun &run : runs) {
        const QRawFont raw = run.rawFont();
        QList<quint32> digits = raw.glyphIndexesForString(u"0123456789"_s);
        // Index 0 is the missing glyph. Kept, it would make every missing character in a run pass
        // for a digit. A font without digits leaves the list empty, and its run is only shifted.
        digits.removeAll(0);
        double widest = 0;
        for (const QPointF &advance : raw.advancesForGlyphIndexes(digits)) {
            widest = std::max(widest, advance.x());
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        const QList<QPointF> given = run.positions();
        QList<QPointF> positions = given;
        for (qsizetype index = 0; index < glyphs.size(); ++index) {
            positions[index].rx() += shift;
            const bool digit = digits.contains(glyphs.at(index));
            const bool beforeDigit = index + 1 < glyphs.size() && digits.contains(glyphs.at(index + 1));
            // Such a glyph keeps the room the layout gave it, so kerning between letters survives.
            if (!digit && !beforeDigit) {
                continue;
            }
            // The room the layout gave the glyph, kerning and letter spacing included, becomes
            // its advance, the widest digit's for a digit, and the letter spacing: figures of one
            // width are not kerned, neither against each other nor against what stands beside.
            const double next = index + 1 < glyphs.size()
                ? given.at(index + 1).x()
                : given.at(index).x() + advances.at(index).x() + spacing;
            if (digit) {
                // Half the spare room goes to the left: a digit 6 wide in a cell of 10 moves 2 to
                // the right.
                positions[index].rx() += (widest - advances.at(index).x()) / 2;
            }
            // Adds the new room less the old. With no spacing, a digit 6 wide that kerning had
            // left 5 gets a cell of 10, so what follows moves 5 further right.
            shift += (digit ? widest : advances.at(index).x()) + spacing - (next - given.at(index).x());
        }
        run.setPositions(positions);
    }
    result.runs = runs;
    result.width = line.naturalTextWidth() + shift;
    return result;
}

QSize TabularLabel::sizeHint() const
{
    const Line line = laidOut(text(), font());
    const QMargins margins = contentsMargins();
    // These are the margins contentsRect() takes off again in paintEvent().
    return { int(std::ceil(line.width)) + margins.left() + margins.right(),
             int(std::ceil(line.height)) + margins.top() + margins.bottom() };
}

QSize TabularLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TabularLabel::draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                        Qt::Alignment alignment)
{
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        painter.save();
        painter.setFont(font);
        painter.drawText(
            rect, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine), text);
        painter.restore();
        return;
    }
    const Line line = laidOut(text, font);
    double x = rect.left();
    if (alignment & Qt::AlignRight) {
        // A line wider than the rectangle sticks out on the left: 120 in a width of 100 starts 20
        // before it.
        x = rect.right() - line.width;
    } else if (alignment & Qt::AlignHCenter) {
        x = rect.left() + (rect.width() - line.width) / 2;
    }
    const double y = rect.top() + (rect.height() - line.height) / 2;
    for (const QGlyphRun &run : line.runs) {
        painter.drawGlyphRun(QPointF(x, y), run);
    }
}

void TabularLabel::setTone(const ThemeColor &color)
{
    m_tone = color;
    // A colour does not change the size, so a repaint is enough and the layout is left alone.
    update();
}

void TabularLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Resolved at each paint, so a changed palette takes effect without setting the tone again.
    painter.setPen(m_tone ? m_tone->resolve(Theme::scheme(palette())) : palette().color(foregroundRole()));
    draw(painter, QRectF(contentsRect()), text(), font(), alignment());
}
