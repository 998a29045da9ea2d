#include "services/usage/UsageWindow.h"

#include "model/time/ShortTime.h"
#include "services/connection/RemoteValue.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

// printf's "%.0f" in the C locale: rounded, no grouping, whatever the user's locale.
QString usageWholePercent(double percent)
{
    return QString::asprintf("%.0f%%", percent);
}

QString usageResetText(const QDateTime &instant)
{
    const QLocale locale;
    const QDateTime local = instant.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d")) + QStringLiteral(", ")
        + ShortTime::text(local.time(), locale);
}

} // namespace

double UsageWindow::remaining() const
{
    const double left = 100 - used;
    if (std::isnan(left) || left < 0) {
        return 0;
    }
    return std::min(left, 100.0);
}

QString UsageWindow::detailLine() const
{
    QString line = label + QStringLiteral(" · ") + usageWholePercent(used) + QStringLiteral(" used");
    if (resetsAt) {
        line += QStringLiteral(" · resets ") + usageResetText(*resetsAt);
    } else {
        line += QStringLiteral(" · reset unavailable");
    }
    return line;
}

RemoteValue UsageWindow::summary(const QList<UsageWindow> &windows, const QDateTime &now)
{
    const UsageWindow &first = windows.constFirst();
    RemoteValue value;
    value.value = usageWholePercent(first.remaining());
    value.subtitle = QStringLiteral("Remaining · ") + first.label;
    value.symbol = QStringLiteral("cloud.sun.fill");
    QStringList lines;
    for (const UsageWindow &window : windows) {
        lines.append(window.detailLine());
        value.metrics.append(
            { window.label, usageWholePercent(window.remaining()) + QStringLiteral(" left") });
    }
    value.detail = lines.join(u'\n');
    value.updated = now;
    value.usageWindows = windows;
    return value;
}
