#include "ui/system/ScreenName.h"

#include <QScreen>

QString screenName(const QScreen *screen)
{
    const QString product = QString(screen->manufacturer() + u' ' + screen->model()).trimmed();
    return product.isEmpty() ? screen->name() : product;
}
