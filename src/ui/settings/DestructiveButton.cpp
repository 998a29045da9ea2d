/*
 * Keeps a button's text in the theme's red for the scheme it is shown in. The constructor tints it
 * once and later palette changes tint it again; the comparison in applyRed ends the loop its own
 * setPalette would cause.
 */
#include "ui/settings/DestructiveButton.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/ThemeColor.h"

#include <QEvent>

DestructiveButton::DestructiveButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    applyRed();
}

void DestructiveButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyRed();
    }
}

void DestructiveButton::applyRed()
{
    const QColor red = ThemeColor::redText().resolve(SectionKit::scheme(*this));
    // Setting the palette sends another change; only a new colour is set.
    if (palette().color(QPalette::ButtonText) == red) {
        return;
    }
    QPalette tinted = palette();
    tinted.setColor(QPalette::ButtonText, red);
    setPalette(tinted);
}
