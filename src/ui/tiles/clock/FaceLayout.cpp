/*
 * Builds tile faces out of pieces that are measured first and drawn later. Each builder works out
 * its size at once and leaves the drawing to a closure holding its own copies, so a piece may
 * outlive the arguments it was made from. Containers add up the sizes of their children and, when
 * drawn, hand each child its top-left corner; drawCentred() starts that chain from the frame.
 * Because containers copy their pieces, a size has to be final before the piece is put into one.
 */
#include "ui/tiles/clock/FaceLayout.h"

#include "model/common/DisplayText.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/WordsSurface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace FaceLayout {

namespace {

QString oneLine(const QString &text)
{
    // Line breaks in outside text would otherwise start a second line; of a long text only a
    // display length is laid out.
    return DisplayText::clipped(text).replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

FacePiece text(const QString &text, const TextStyle &style, const QColor &color, double maxWidth,
               double smallestScale)
{
    const QFont font = style.font();
    const QFontMetricsF metrics(font);
    const QString line = oneLine(text);
    const double natural = metrics.horizontalAdvance(line);
    double scale = 1;
    // At the default smallest scale of 1 nothing shrinks and a long text is only cut. The test for
    // a positive width also keeps an empty text from dividing by zero.
    if (natural > maxWidth && natural > 0) {
        scale = std::max(smallestScale, maxWidth / natural);
    }
    // At the smallest scale the text may still be too wide: 200 wide with a limit of 100 and a
    // floor of 0.6 would take 120, so the piece claims 100 and the rest is elided.
    const double width = std::min(natural * scale, maxWidth);
    const double height = metrics.height() * scale;
    FacePiece piece;
    // An empty text or a limit of zero or less gives no width but keeps the line's height, so
    // columns don't collapse.
    piece.size = QSizeF(std::max(0.0, width), height);
    piece.draw = [=](QPainter &painter, const QPointF &at) {
        if (line.isEmpty() || width <= 0) {
            return;
        }
        // The painter is scaled, so the limit is converted back to unscaled units: 100 at scale
        // 0.8 allows 125. The small extra keeps rounding from eliding a text that just fits.
        const QString shown = WordsSurface::takesWholeText(painter)
            ? line
            : metrics.elidedText(line, Qt::ElideRight, width / scale + 0.01, Qt::TextSingleLine);
        painter.save();
        painter.translate(at);
        painter.scale(scale, scale);
        painter.setFont(font);
        painter.setPen(color);
        // drawText() takes the baseline, so moving down by the ascent puts the top of the line at
        // the given point.
        painter.drawText(QPointF(0, metrics.ascent()), shown);
        painter.restore();
    };
    return piece;
}

FacePiece wrapped(const QString &text, const TextStyle &style, const QColor &color, double maxWidth,
                  int lines)
{
    const QFont font = style.font();
    const QFontMetricsF metrics(font);
    QStringList shown;
    const QString whole = oneLine(text).simplified();
    // The line positions read below are indexes into this text, not into the simplified copy,
    // whose characters may sit elsewhere.
    QTextLayout layout(oneLine(text), font);
    layout.beginLayout();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        // The text ran out early, so the piece gets fewer lines than allowed.
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(maxWidth);
        shown.append(layout.text().mid(line.textStart(), line.textLength()));
    }
    // Asks for one line more, only to learn whether text is left over; it is never shown.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!shown.isEmpty()) {
        QString &last = shown.last();
        // The last line may fit the width by itself, and elidedText() would then show no sign of
        // the missing rest. The ellipsis is therefore added by hand, and the call below shortens
        // the line if that makes it too wide.
        if (more) {
            last = last.trimmed() + u'…';
        }
        last = metrics.elidedText(last.trimmed(), Qt::ElideRight, maxWidth, Qt::TextSingleLine);
    }
    double width = 0;
    for (QString &line : shown) {
        line = line.trimmed();
        // The piece is as wide as its widest shown line, not as the limit, so centring goes by the
        // visible words.
        width = std::max(width, std::min(maxWidth, metrics.horizontalAdvance(line)));
    }
    FacePiece piece;
    piece.size = QSizeF(width, metrics.height() * shown.size());
    piece.draw = [=](QPainter &painter, const QPointF &at) {
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        // Such a surface gets the unbroken text on the first baseline, while the piece keeps the
        // size measured for its broken lines.
        if (WordsSurface::takesWholeText(painter)) {
            painter.drawText(at + QPointF(0, metrics.ascent()), whole);
            painter.restore();
            return;
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            painter.drawText(at + QPointF(0, metrics.ascent() + i * metrics.height()), shown[i]);
        }
        painter.restore();
    };
    return piece;
}

FacePiece symbol(const QString &name, Theme::TextSize size, const QColor &color, double degrees)
{
    const double side = SymbolCatalog::side(Theme::pointSize(size));
    return box(QSizeF(side, side), [=](QPainter &painter, const QRectF &rect) {
        if (degrees == 0) {
            SymbolCatalog::shared().draw(painter, rect, name, color);
            return;
        }
        // The origin moves to the middle of the rectangle, so the symbol turns about its own
        // centre and is drawn from minus half a side.
        painter.save();
        painter.translate(rect.center());
        painter.rotate(degrees);
        SymbolCatalog::shared().draw(painter, QRectF(-side / 2, -side / 2, side, side), name, color);
        painter.restore();
    });
}

FacePiece box(const QSizeF &size, std::function<void(QPainter &, const QRectF &)> draw)
{
    FacePiece piece;
    piece.size = size;
    piece.draw = [size, draw = std::move(draw)](QPainter &painter, const QPointF &at) {
        draw(painter, QRectF(at, size));
    };
    return piece;
}

FacePiece spacer()
{
    FacePiece piece;
    // Containers call draw without checking it, and calling an empty std::function throws, so a
    // spacer needs one that does nothing.
    piece.draw = [](QPainter &, const QPointF &) {};
    piece.stretches = true;
    return piece;
}

FacePiece column(const QList<FacePiece> &pieces, double spacing, Qt::AlignmentFlag alignment)
{
    double width = 0;
    double height = 0;
    for (const FacePiece &piece : pieces) {
        width = std::max(width, piece.size.width());
        height += piece.size.height();
    }
    // Three pieces have two gaps; the lower bound keeps an empty list from getting a negative
    // height.
    height += spacing * std::max<qsizetype>(0, pieces.size() - 1);
    FacePiece result;
    result.size = QSizeF(width, height);
    result.draw = [=](QPainter &painter, const QPointF &at) {
        double y = at.y();
        for (const FacePiece &piece : pieces) {
            double x = at.x();
            // The flag is compared as a whole, so a value other than these two, combined flags
            // included, aligns left.
            if (alignment == Qt::AlignHCenter) {
                x += (width - piece.size.width()) / 2;
            } else if (alignment == Qt::AlignRight) {
                x += width - piece.size.width();
            }
            piece.draw(painter, QPointF(x, y));
            y += piece.size.height() + spacing;
        }
    };
    return result;
}

FacePiece row(const QList<FacePiece> &pieces, double spacing, double width)
{
    double natural = 0;
    double height = 0;
    int spacers = 0;
    for (const FacePiece &piece : pieces) {
        natural += piece.size.width();
        height = std::max(height, piece.size.height());
        spacers += piece.stretches ? 1 : 0;
    }
    natural += spacing * std::max<qsizetype>(0, pieces.size() - 1);
    // The width counts only when there is a spacer, and it never squeezes: a row whose pieces need
    // more stays at its natural width and runs past the limit.
    const double total = spacers > 0 && width >= 0 ? std::max(width, natural) : natural;
    // With a width of 100, pieces of 30 and 20 around one spacer and a spacing of 4, the spacer
    // takes 42 and the last piece ends at 100.
    const double share = spacers > 0 ? (total - natural) / spacers : 0;
    FacePiece result;
    result.size = QSizeF(total, height);
    result.draw = [=](QPainter &painter, const QPointF &at) {
        double x = at.x();
        for (const FacePiece &piece : pieces) {
            const double pieceWidth = piece.size.width() + (piece.stretches ? share : 0);
            piece.draw(painter, QPointF(x, at.y() + (height - piece.size.height()) / 2));
            x += pieceWidth + spacing;
        }
    };
    return result;
}

FacePiece padded(const FacePiece &piece, double horizontal, double vertical,
                 std::function<void(QPainter &, const QRectF &)> background)
{
    FacePiece result;
    result.size = piece.size + QSizeF(2 * horizontal, 2 * vertical);
    const QSizeF size = result.size;
    result.draw = [=](QPainter &painter, const QPointF &at) {
        // The background covers the padded size and goes first, so the piece lies on top of it.
        if (background) {
            background(painter, QRectF(at, size));
        }
        piece.draw(painter, at + QPointF(horizontal, vertical));
    };
    return result;
}

// A piece larger than the frame sticks out equally on opposite sides; nothing is clipped here.
void drawCentred(QPainter &painter, const QRectF &frame, const FacePiece &piece)
{
    const QPointF corner(frame.center().x() - piece.size.width() / 2,
                         frame.center().y() - piece.size.height() / 2);
    piece.draw(painter, corner);
}

} // namespace FaceLayout
