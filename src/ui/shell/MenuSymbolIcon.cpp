/*
 * Builds icons from the shared symbol catalog in two ways. Menu icons are handed to an icon engine
 * that works from a symbol name and palette roles, while the status icon is painted up front as a
 * set of fixed pixmaps. Those pixmaps resolve the accent for the light scheme, so they stay the
 * same when the desktop turns dark.
 */
#include "ui/shell/MenuSymbolIcon.h"

#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/SymbolIconEngine.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>

namespace {

// The status item's picture at one size in device pixels.
QPixmap badge(int pixels)
{
    QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::electric().resolve(ColorScheme::light));
    // At 64 pixels the square is inset by 2 on each side to 60, its corner radius is 13.2, and the
    // symbol is 46 pixels wide, drawn from (9, 9).
    const QRectF square
        = QRectF(picture.rect()).adjusted(pixels / 32.0, pixels / 32.0, -pixels / 32.0, -pixels / 32.0);
    const double radius = square.width() * 0.22;
    painter.drawRoundedRect(square, radius, radius);
    const int inner = qRound(pixels * 0.72);
    const QImage symbol = SymbolCatalog::shared().render(MenuSymbolIcon::statusSymbol, inner, Qt::white);
    painter.drawImage(QPoint((pixels - inner) / 2, (pixels - inner) / 2), symbol);
    painter.end();
    return QPixmap::fromImage(picture);
}

} // namespace

namespace MenuSymbolIcon {

QIcon of(const QString &name)
{
    if (!SymbolCatalog::shared().contains(name)) {
        return {};
    }
    return QIcon(
        new SymbolIconEngine(name, QByteArrayLiteral("QMenu"), QPalette::Text, QPalette::HighlightedText));
}

QIcon statusItem()
{
    QIcon icon;
    for (const int pixels : { 16, 22, 24, 32, 48, 64, 128 }) {
        icon.addPixmap(badge(pixels));
    }
    return icon;
}

} // namespace MenuSymbolIcon
