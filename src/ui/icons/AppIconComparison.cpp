/*
 * Paints two captioned icons with an arrow between them, taking the pictures and the wording from
 * the model at each paint. The size hint and the painting work out the same row separately from
 * shared constants, so a change of layout belongs in both. The widget holds the model by
 * reference, so the model must outlive it, and it does not listen for changes: a repaint has to be
 * asked for from outside.
 */
#include "ui/icons/AppIconComparison.h"

#include "services/icons/IconSquircle.h"
#include "ui/icons/CustomAppIconModel.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>

namespace {

constexpr double iconSide = 128;
constexpr double gap = 12;
constexpr double captionGap = 4;
const TextStyle caption { Theme::TextSize::micro, Theme::TextWeight::medium, Theme::TextFace::standard };
const TextStyle arrow { Theme::TextSize::title, Theme::TextWeight::regular, Theme::TextFace::standard };
const TextStyle placeholderSymbol { Theme::TextSize::largeTitle, Theme::TextWeight::regular,
                                    Theme::TextFace::standard };

double arrowSide()
{
    return SymbolCatalog::side(Theme::pointSize(arrow.size));
}

} // namespace

AppIconComparison::AppIconComparison(const CustomAppIconModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    // The row is painted from the top left at fixed positions, so extra room would only leave a
    // blank margin.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("The app's own icon and yours"));
}

QSize AppIconComparison::sizeHint() const
{
    // Comes to 280 plus the arrow's side; rounding up keeps a fraction from being cut off, so
    // 300.5 becomes 301.
    const double width = iconSide * 2 + gap * 2 + arrowSide();
    const double height = iconSide + captionGap + caption.lineHeight();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void AppIconComparison::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const ColorScheme scheme = Theme::scheme(palette());
    const QColor muted = ThemeColor::muted().resolve(scheme);
    const double captionTop = iconSide + captionGap;

    const QRectF own(0, 0, iconSide, iconSide);
    // QIcon may return a smaller pixmap than asked for; drawing into the rectangle stretches it to
    // the full side.
    painter.drawPixmap(own.toRect(),
                       m_model.currentIcon().pixmap(int(iconSide), int(iconSide), QIcon::Normal));
    caption.drawLine(painter, QRectF(own.left(), captionTop, iconSide, caption.lineHeight()),
                     QStringLiteral("Its own icon"), muted);

    // Centred on the row, whose items are each an icon over its caption.
    const double side = arrowSide();
    // With a caption 14 high and an arrow of 20, the row is 146 and the arrow starts at 63.
    const double rowHeight = iconSide + captionGap + caption.lineHeight();
    const QRectF arrowBox(own.right() + gap, (rowHeight - side) / 2, side, side);
    SymbolCatalog::shared().draw(painter, arrowBox, QStringLiteral("arrow.right"), muted);

    const QRectF yours(arrowBox.right() + gap, 0, iconSide, iconSide);
    // Also null for a picture that was accepted but could not be shaped, not just before one is
    // chosen or after a reset.
    if (!m_model.preview().isNull()) {
        painter.drawImage(yours, m_model.preview());
    } else {
        const double opacity = m_model.surface() == Theme::Surface::light ? 0.16 : 0.30;
        painter.fillPath(IconSquircle::path(yours), QColor::fromRgbF(0, 0, 0, float(opacity)));
        const double symbol = SymbolCatalog::side(Theme::pointSize(placeholderSymbol.size));
        SymbolCatalog::shared().draw(
            painter, QRectF(yours.center() - QPointF(symbol, symbol) / 2, QSizeF(symbol, symbol)),
            QStringLiteral("photo"), muted);
    }
    // Follows the picture's bytes, not the preview, so it can report a removal above the
    // placeholder too.
    caption.drawLine(painter, QRectF(yours.left(), captionTop, iconSide, caption.lineHeight()),
                     m_model.backgroundWasRemoved() ? QStringLiteral("Yours, background removed")
                                                    : QStringLiteral("Yours"),
                     muted);
}
