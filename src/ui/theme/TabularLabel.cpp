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
    std::sort(runs.begin(), runs.end(), [](const QGlyphRun &a, const QGlyphRun &b) {
        return a.boundingRect().left() < b.boundingRect().left();
    });
    const double spacing = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    // How much further right everything after the digits set so far stands.
    double shift = 0;
    for (QGlyphRun &run : runs) {
        const QRawFont raw = run.rawFont();
        QList<quint32> digits = raw.glyphIndexesForString(u"0123456789"_s);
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
            if (!digits.contains(glyphs.at(index))) {
                continue;
            }
            // The room the layout gave the digit, kerning and letter spacing included, becomes
            // the widest digit's advance and the letter spacing.
            const double next = index + 1 < glyphs.size()
                ? given.at(index + 1).x()
                : given.at(index).x() + advances.at(index).x() + spacing;
            positions[index].rx() += (widest - advances.at(index).x()) / 2;
            shift += widest + spacing - (next - given.at(index).x());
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
    return { int(std::ceil(line.width)) + margins.left() + margins.right(),
             int(std::ceil(line.height)) + margins.top() + margins.bottom() };
}

QSize TabularLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TabularLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRectF area(contentsRect());
    // A surface that keeps text as text (a printer, a PDF, a recording) is given the words
    // themselves; only pixels take the digits' even widths.
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        painter.setFont(font());
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine, text());
        return;
    }
    const Line line = laidOut(text(), font());
    double x = area.left();
    if (alignment() & Qt::AlignRight) {
        x = area.right() - line.width;
    } else if (alignment() & Qt::AlignHCenter) {
        x = area.left() + (area.width() - line.width) / 2;
    }
    const double y = area.top() + (area.height() - line.height) / 2;
    for (const QGlyphRun &run : line.runs) {
        painter.drawGlyphRun(QPointF(x, y), run);
    }
}
