#include "ui/theme/ThemeStyle.h"

#include "ui/theme/SymbolIconEngine.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QComboBox>
#include <QFrame>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace {

// Black or white over whatever lies behind the field: at least 3:1 against the window and the
// grouped surfaces of either scheme, as a control's edge needs to be seen.
const ThemeColor fieldOutline { QColor(0, 0, 0, 120), QColor(255, 255, 255, 102) };

constexpr double fieldCornerRadius = 2;

// The field's outline as it shows on the window, opaque.
QColor outlineOn(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor line = fieldOutline.resolve(Theme::scheme(palette));
    const double alpha = line.alphaF();
    const auto mix = [alpha](double over, double under) { return over * alpha + under * (1 - alpha); };
    return QColor::fromRgbF(float(mix(line.redF(), window.redF())), float(mix(line.greenF(), window.greenF())),
                            float(mix(line.blueF(), window.blueF())));
}

// The platform's style draws the edge of a check box's box, of a radio button's circle and of a
// combo box in a shade of the window darker by a factor, which on a dark window is no edge at
// all. Handed a window that factor lighter than the field's outline, it draws that outline;
// nothing else of these controls comes from the window.
QPalette indicatorPalette(const QPalette &palette, double darkening)
{
    const QColor outline = outlineOn(palette);
    QPalette result = palette;
    result.setColor(QPalette::Window,
                    QColor::fromRgbF(float(std::min(1.0, outline.redF() * darkening)),
                                     float(std::min(1.0, outline.greenF() * darkening)),
                                     float(std::min(1.0, outline.blueF() * darkening))));
    return result;
}

} // namespace

ThemeStyle::ThemeStyle()
    : QProxyStyle()
{
}

void ThemeStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Right after this a frame works its contents margins out afresh from its rectangle. A frame
    // not yet laid out is small (100 x 30), and one smaller than its margins has no rectangle
    // inside them, so its margins fall back to its frame's width: a label given room above and
    // below would show without it. Made as large as its margins first, it keeps them; its layout
    // gives it its real size afterwards, and whether it was sized by hand stays as it was.
    auto *frame = qobject_cast<QFrame *>(widget);
    if (!frame) {
        return;
    }
    const QMargins margins = frame->contentsMargins();
    const QSize room(margins.left() + margins.right() + 1, margins.top() + margins.bottom() + 1);
    if (frame->width() >= room.width() && frame->height() >= room.height()) {
        return;
    }
    const bool sized = frame->testAttribute(Qt::WA_Resized);
    frame->resize(frame->size().expandedTo(room));
    frame->setAttribute(Qt::WA_Resized, sized);
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_LayoutHorizontalSpacing || metric == PM_LayoutVerticalSpacing) {
        return Theme::defaultSpacing;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) {
        // The box's edge is the window's shade made 40% darker, then 10% lighter; the circle's,
        // 50% darker.
        const double darkening = element == PE_IndicatorCheckBox ? 1.4 / 1.1 : 1.5;
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        QStyleOptionButton indicator = button ? *button : QStyleOptionButton();
        if (!button) {
            indicator.QStyleOption::operator=(*option);
        }
        indicator.palette = indicatorPalette(option->palette, darkening);
        QProxyStyle::drawPrimitive(element, &indicator, painter, widget);
        return;
    }
    // A combo box's face is a button's, edged with the window's shade made 40% darker. Push
    // buttons keep theirs.
    if (element == PE_PanelButtonCommand && qobject_cast<const QComboBox *>(widget)) {
        QStyleOption face = *option;
        face.palette = indicatorPalette(option->palette, 1.4);
        QProxyStyle::drawPrimitive(element, &face, painter, widget);
        return;
    }
    if (element != PE_FrameLineEdit || (option->state & State_HasFocus)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Drawn the way it is read, from the palette the field is drawn with, so a change of scheme
    // reaches it with the palette.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The one-point line sits on whole pixels at every density.
    painter->translate(0.5, 0.5);
    painter->setPen(fieldOutline.resolve(Theme::scheme(option->palette)));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option->rect.adjusted(0, 0, -1, -1)), fieldCornerRadius,
                             fieldCornerRadius);
    painter->restore();
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                   const QWidget *widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (type != CT_PushButton || !button || (button->features & QStyleOptionButton::Flat)
        || (button->text.isEmpty() && button->icon.isNull())) {
        return size;
    }
    // The platform's style leaves about 3 points beside the label, where the desktop's own
    // buttons keep about 10; its height is theirs already. A button that draws its label itself
    // (a symbol) is sized from a stand-in text wider than that label, so it has room already.
    const int frame = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
    size.setWidth(std::max(size.width(), contents.width() + 2 * (buttonPadding + frame)));
    return size;
}

QIcon ThemeStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon == SP_LineEditClearButton) {
        // In the colour of the fields' placeholder text.
        return QIcon(new SymbolIconEngine(QStringLiteral("xmark.circle.fill"), QByteArrayLiteral("QLineEdit"),
                                          QPalette::PlaceholderText, QPalette::PlaceholderText));
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}
