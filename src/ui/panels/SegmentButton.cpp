/*
 * Sizes and paints one segment by hand. The text, the symbol and the title-shown flag feed both
 * the size hint and the painting, so the setters here ask for a new layout as well as a repaint.
 * Enter and leave events keep a hover flag that the painting reads, while the checked, pressed and
 * focus states come from the base classes.
 */
#include "ui/panels/SegmentButton.h"

#include "model/dock/PressMotion.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr int paddingX = 12;
constexpr int paddingY = 5;
constexpr double radius = 6;
constexpr double symbolGap = 4;

} // namespace

SegmentButton::SegmentButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the segment but a click doesn't give it the focus, so choosing with the mouse
    // brings up no focus outline.
    setFocusPolicy(Qt::TabFocus);
    setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::semibold, Theme::TextFace::standard));
}

void SegmentButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void SegmentButton::setTitleShown(bool shown)
{
    if (m_titleShown == shown) {
        return;
    }
    m_titleShown = shown;
    // The tooltip copies the text as it is now, so the text has to be set before the title is
    // hidden.
    setToolTip(shown ? QString() : text());
    updateGeometry();
    update();
}

double SegmentButton::symbolSide() const
{
    // QFontInfo gives the pixel size of the font in use even when it was set in points, where
    // QFont::pixelSize() would give -1.
    return m_symbol.isEmpty() ? 0 : SymbolCatalog::side(QFontInfo(font()).pixelSize());
}

int SegmentButton::titledWidth() const
{
    const double symbol = m_symbol.isEmpty() ? 0 : symbolSide() + symbolGap;
    // Leaves m_titleShown out of the sum, so a row can check whether titles would fit while they
    // are hidden. A symbol 14 wide and a title of 40.3 give 14 + 4 + 40.3 = 58.3, rounded up to
    // 59, and 83 with the padding.
    return int(std::ceil(symbol + QFontMetricsF(font()).horizontalAdvance(text()))) + 2 * paddingX;
}

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = std::max(metrics.height(), int(std::ceil(symbolSide()))) + 2 * paddingY;
    // Without a symbol the title still counts, because paintEvent() then draws it whatever the
    // flag says.
    if (!m_titleShown && !m_symbol.isEmpty()) {
        return { int(std::ceil(symbolSide())) + 2 * paddingX, height };
    }
    return { titledWidth(), height };
}

void SegmentButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SegmentButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    // Half of the 1.5 wide outline falls outside the path, so an inset of 1 keeps it within the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isDown()) {
        const QPointF centre = bounds.center();
        // Moves the origin to the centre, scales and moves back, so that the segment shrinks in
        // place; all that is painted after this shrinks with it.
        painter.translate(centre);
        painter.scale(PressMotion::pressedScale, PressMotion::pressedScale);
        painter.translate(-centre);
    }
    // The others stay a faint tint of the ink (fainter on the dark panel, whose accent is
    // lighter), so that the accent stands out by 3:1 or more in either scheme; hovering outlines
    // them instead of filling them further.
    const ThemeColor tint { QColor(0, 0, 0, 18), QColor(255, 255, 255, 10) };
    const QColor fill = isChecked() ? ThemeColor::electric().resolve(scheme) : tint.resolve(scheme);
    const QColor ink = isChecked() ? QColor(Qt::white) : ThemeColor::primary().resolve(scheme);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, isEnabled() ? fill : ThemeColor::primary().withAlpha(0.04).resolve(scheme));
    if (hasFocus() || (m_hovered && !isChecked() && isEnabled())) {
        painter.setPen(QPen(hasFocus() ? ThemeColor::electric().resolve(scheme)
                                       : ThemeColor::primary().withAlpha(0.2).resolve(scheme),
                            1.5));
        painter.drawPath(shape);
    }
    const QColor shown = isEnabled() ? ink : ThemeColor::muted().resolve(scheme);
    const bool titled = m_titleShown || m_symbol.isEmpty();
    // The symbol and the title as one group, centred.
    const double side = symbolSide();
    const double title = titled ? QFontMetricsF(font()).horizontalAdvance(text()) : 0;
    const double group = side + (titled && side > 0 ? symbolGap : 0) + title;
    // In a segment 100 wide, a symbol of 14, the gap of 4 and a title of 40 make a group of 58: it
    // starts at 50 - 29 = 21 and the title at 39.
    double left = QRectF(rect()).center().x() - group / 2;
    if (side > 0) {
        SymbolCatalog::shared().draw(
            painter, QRectF(left, QRectF(rect()).center().y() - side / 2, side, side), m_symbol, shown);
        left += side + symbolGap;
    }
    if (titled) {
        painter.setPen(shown);
        painter.setFont(font());
        // After a symbol the title gets its measured width and one pixel more, as drawText() clips
        // to the rectangle; alone it gets the full width and is centred by its alignment.
        const QRectF line(side > 0 ? left : QRectF(rect()).left(), 0, side > 0 ? title + 1 : width(),
                          height());
        painter.drawText(
            line, (side > 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine,
            text());
    }
}
