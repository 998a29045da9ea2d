#include "ui/commandbar/CommandBarRow.h"

#include "model/common/DisplayText.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/icons/NativeIconCache.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

using Theme::TextFace;
using Theme::TextSize;
using Theme::TextWeight;

namespace CommandBarRow {

namespace {

const TextStyle titleStyle { TextSize::body, TextWeight::medium, TextFace::standard };
const TextStyle subtitleStyle { TextSize::micro, TextWeight::regular, TextFace::standard };
const TextStyle hintStyle { TextSize::micro, TextWeight::medium, TextFace::standard };
// The point size the kind symbols are drawn at.
constexpr double glyphSize = 20;
const TextStyle characterStyle { TextSize::largeTitle, TextWeight::regular, TextFace::standard };

// A style's font, made once: a font made afresh looks its engine up again.
const QFont &fontOf(const TextStyle &style)
{
    static QHash<int, QFont> fonts;
    const int key = (int(style.size) << 8) | (int(style.weight) << 4) | int(style.face);
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        found = fonts.insert(key, style.font());
    }
    return *found;
}

// One line of outside text, cut to a display length first so that a huge name never reaches the
// layout, then in the middle to the width, so that both ends of a long name stay.
void drawMiddleElided(QPainter &painter, const QRectF &rect, const QString &text, const TextStyle &style,
                      const QColor &color)
{
    if (text.isEmpty() || rect.width() <= 0) {
        return;
    }
    QString line = DisplayText::clipped(text);
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    const QFont &font = fontOf(style);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     QFontMetricsF(font).elidedText(line, Qt::ElideMiddle, rect.width(), Qt::TextSingleLine));
}

// Apps and files show their file's icon, or the document symbol without a path; a symbol shows
// its character; every other kind its own symbol.
void drawIcon(QPainter &painter, const QRectF &frame, const CommandItem &item, bool selected,
              ColorScheme scheme)
{
    const QColor ink = selected ? QColor(Qt::white) : ThemeColor::primary().resolve(scheme);
    if (item.kind == CommandItem::Kind::symbol) {
        painter.setFont(fontOf(characterStyle));
        painter.setPen(ink);
        painter.drawText(frame.adjusted(-4, -4, 4, 4), int(Qt::AlignCenter | Qt::TextSingleLine),
                         DisplayText::clipped(item.title));
        return;
    }
    const double side = SymbolCatalog::side(glyphSize);
    const QRectF box(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    if (item.kind == CommandItem::Kind::app || item.kind == CommandItem::Kind::file) {
        if (item.path.isEmpty()) {
            SymbolCatalog::shared().draw(painter, box, QStringLiteral("doc"),
                                         selected ? ink : ThemeColor::muted().resolve(scheme));
        } else {
            // Scaled to fit the frame, keeping its proportions; the cache always has an icon.
            NativeIconCache::shared().iconForFile(item.path).paint(&painter, frame.toAlignedRect(),
                                                                   Qt::AlignCenter);
        }
        return;
    }
    SymbolCatalog::shared().draw(painter, box, symbolOf(item),
                                 selected ? ink : ThemeColor::electric().resolve(scheme));
}

} // namespace

QString hint(CommandItem::Kind kind)
{
    switch (kind) {
    case CommandItem::Kind::app:
    case CommandItem::Kind::file:
        return QStringLiteral("↩ open · Ctrl+R show in folder");
    case CommandItem::Kind::widget:
        return QStringLiteral("↩ add");
    case CommandItem::Kind::clipboard:
    case CommandItem::Kind::calculation:
    case CommandItem::Kind::symbol:
        return QStringLiteral("↩ copy");
    case CommandItem::Kind::web:
        return QStringLiteral("↩ open");
    }
    return {};
}

QString symbolOf(const CommandItem &item)
{
    return item.symbol.isEmpty() ? QStringLiteral("sparkle") : item.symbol;
}

void paint(QPainter &painter, const QRectF &row, const CommandItem &item, bool selected, ColorScheme scheme)
{
    // On the accent fill everything turns white, as on every selection of the program: the
    // accent's own symbols would vanish into it.
    painter.save();
    const QColor ink = selected ? QColor(Qt::white) : ThemeColor::primary().resolve(scheme);
    const QColor soft = selected ? QColor(255, 255, 255, 204) : ThemeColor::muted().resolve(scheme);
    if (selected) {
        const QPainterPath shape = ContinuousCorners::roundedRect(row, selectionRadius);
        painter.fillPath(shape, ThemeColor::electric().resolve(scheme));
    }
    const QRectF frame(row.left() + padding, row.center().y() - iconSide / 2, iconSide, iconSide);
    drawIcon(painter, frame, item, selected, scheme);

    double right = row.right() - padding;
    if (selected) {
        const QString text = hint(item.kind);
        const double width = std::ceil(hintStyle.width(text));
        hintStyle.drawLine(painter, QRectF(right - width, row.top(), width, row.height()), text, soft,
                           Qt::AlignRight);
        right -= width + spacing;
    }
    const double left = frame.right() + spacing;
    const QRectF text(left, row.top(), std::max(0.0, right - left), row.height());
    if (item.subtitle.isEmpty()) {
        drawMiddleElided(painter, text, item.title, titleStyle, ink);
    } else {
        // The two lines as one block, centred in the row.
        const double titleHeight = titleStyle.lineHeight();
        const double subtitleHeight = subtitleStyle.lineHeight();
        const double top = text.center().y() - (titleHeight + subtitleHeight) / 2;
        drawMiddleElided(painter, QRectF(text.left(), top, text.width(), titleHeight), item.title, titleStyle,
                         ink);
        drawMiddleElided(painter, QRectF(text.left(), top + titleHeight, text.width(), subtitleHeight),
                         item.subtitle, subtitleStyle, soft);
    }
    painter.restore();
}

} // namespace CommandBarRow
