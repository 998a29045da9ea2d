#include "model/dock/DesktopMath.h"

#include <algorithm>

namespace DesktopMath {

QStringList selectedDisplays(const QString &choice, const QStringList &connected, const QStringList &attached,
                             const std::optional<QString> &fallback)
{
    if (choice == QLatin1String("all")) {
        return connected;
    }
    if (choice == QLatin1String("attached")) {
        // No dock at all while none of the remembered displays is connected.
        for (const QString &display : attached) {
            if (connected.contains(display)) {
                return { display };
            }
        }
        return {};
    }
    // A display identifier; "main" matches none and so lands on the fallback, the main display.
    if (connected.contains(choice)) {
        return { choice };
    }
    if (fallback) {
        return { *fallback };
    }
    if (!connected.isEmpty()) {
        return { connected.first() };
    }
    return {};
}

QRectF clamp(const QRectF &rect, const QRectF &bounds)
{
    const QRectF r = rect.normalized();
    const QRectF b = bounds.normalized();
    const qreal width = std::min(b.width(), std::max(r.width(), 1.0));
    const qreal height = std::min(b.height(), std::max(r.height(), 1.0));
    const qreal x = std::min(std::max(r.left(), b.left()), b.right() - width);
    const qreal y = std::min(std::max(r.top(), b.top()), b.bottom() - height);
    return { x, y, width, height };
}

} // namespace DesktopMath
