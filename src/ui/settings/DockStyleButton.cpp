/*
 * Paints one selectable dock style: a small preview box with swatches, the style's name under it
 * and an outline around the whole button. The size helpers feed both the size hint and the
 * painting, so the space asked for matches what is drawn. The checked state is set from outside
 * through setChosen and here decides only the outline's width and colour.
 */
#include "ui/settings/DockStyleButton.h"

#include "model/settings/SettingsMetrics.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace SettingsMetrics;

namespace {

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// The preview's box and its swatches: glass styles on a faint box, the opaque ones on their own
// colour.
std::pair<QColor, QColor> previewColors(const QString &style)
{
    // Styles are told apart by their stored value. Anything other than white and black, an unknown
    // value included, gets the glass colours.
    if (style == u"white"_s) {
        return { Qt::white, QColor::fromRgbF(0, 0, 0, 0.15f) };
    }
    if (style == u"black"_s) {
        return { Qt::black, white(0.45) };
    }
    return { white(0.1), white(0.45) };
}

// There is one gap fewer than there are swatches, and padding on both sides. Four swatches 10 wide
// with gaps of 4 and padding of 6 would give 40 + 12 + 12 = 64.
double previewWidth()
{
    return styleSwatchCount * styleSwatchWidth + (styleSwatchCount - 1) * styleSwatchSpacing
        + 2 * stylePreviewPadding;
}

double previewHeight()
{
    return styleSwatchHeight + 2 * stylePreviewPadding;
}

} // namespace

DockStyleButton::DockStyleButton(SettingsChoices::DockStyle style, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(std::move(style))
{
    // Read from the member, since the parameter has been moved from by now.
    setText(m_style.name);
    setAccessibleName(m_style.name);
    // Without this setChecked would have no effect and the chosen style would show no outline of
    // its own.
    setCheckable(true);
    setFont(Theme::font(Theme::NamedStyle::caption));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize DockStyleButton::sizeHint() const
{
    const double height
        = previewHeight() + styleNameSpacing + fontMetrics().height() + 2 * styleButtonPadding;
    return { int(std::ceil(previewWidth() + 2 * styleButtonPadding)), int(std::ceil(height)) };
}

QSize DockStyleButton::minimumSizeHint() const
{
    // A small width lets the grid squeeze its columns in a narrow window; the height is never
    // given up.
    return { 10, sizeHint().height() };
}

void DockStyleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    const auto [background, swatch] = previewColors(m_style.value);

    QRectF preview(0, styleButtonPadding, previewWidth(), previewHeight());
    // Centred even when the button is narrower than the preview: a width of 50 for a preview of 64
    // gives a left edge of -7, and both sides are cut equally.
    preview.moveLeft((width() - preview.width()) / 2);
    painter.setOpacity(isEnabled() ? 1 : Theme::disabledOpacity);
    const QPainterPath box = ContinuousCorners::roundedRect(preview, stylePreviewRadius);
    painter.fillPath(box, background);
    for (int i = 0; i < styleSwatchCount; ++i) {
        const QRectF cell(preview.left() + stylePreviewPadding + i * (styleSwatchWidth + styleSwatchSpacing),
                          preview.top() + stylePreviewPadding, styleSwatchWidth, styleSwatchHeight);
        const QPainterPath shape = ContinuousCorners::roundedRect(cell, styleSwatchRadius);
        painter.fillPath(shape, swatch);
    }

    // The dimming of a disabled button is for the preview alone; the name takes its ink from
    // controlInk, and the outline is drawn at full strength.
    painter.setOpacity(1);
    painter.setPen(Theme::controlInk(*this, ThemeColor::primary().resolve(scheme)));
    const QRectF name(0, preview.bottom() + styleNameSpacing, width(), fontMetrics().height());
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop, m_style.name);

    const double line = isChecked() ? styleSelectedOutline : styleOutline;
    // The faint outline is the primary colour's, so it shows on the light background too.
    painter.setPen(QPen(isChecked() ? ThemeColor::electric().resolve(scheme)
                                    : ThemeColor::primary().withAlpha(0.08).resolve(scheme),
                        line));
    painter.setBrush(Qt::NoBrush);
    // A pen paints half its width on each side of the path. Moving the path in by that half, 1 for
    // a line of 2, keeps the whole line inside the widget.
    const double inset = line / 2;
    painter.drawPath(ContinuousCorners::roundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                                    styleOutlineRadius));
}
