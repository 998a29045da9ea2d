/*
 * Labels a screen by its trimmed maker and model, or by its own name when both are blank.
 */
#include "ui/system/ScreenName.h"

#include "model/common/DisplayText.h"

#include <QScreen>

QString screenName(const QScreen *screen)
{
    const QString product = QString(screen->manufacturer() + u' ' + screen->model()).trimmed();
    return DisplayText::clipped(product.isEmpty() ? screen->name() : product);
}
