#include "ui/theme/ThemeStyle.h"

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QFrame>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace {

// Black or white over whatever lies behind the field: at least 3:1 against the window and the
// grouped surfaces of either scheme, as a control's edge needs to be seen.
const ThemeColor fieldOutline { QColor(0, 0, 0, 120), QColor(255, 255, 255, 102) };

constexpr double fieldCornerRadius = 2;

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
