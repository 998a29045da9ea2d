#include "services/usage/UsageWindow.h"

#include "model/common/UserLocale.h"
#include "services/connection/RemoteValue.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>

namespace {

// printf's own "%.0f": a half goes to the even whole number, no grouping, and no decimal point
// for the locale to change. Room for the largest double written out in full.
QString usageWholePercent(double percent)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.0f%%", percent);
    return QString::fromLatin1(text);
}

// The date with its month abbreviated and the time in hours and minutes, in the order, words and
// separators of the user's locale ("Mar 10, 2026, 9:20 AM", "10. März 2026, 09:20"), in the
// system's time zone. Built per call: readers call this on their own threads.
QString usageResetText(const QDateTime &instant)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createInstanceForSkeleton(
        icu::UnicodeString(u"yMMMdjmm"),
        icu::Locale(UserLocale::icuId(UserLocale::Category::time).constData()), status));
    if (U_FAILURE(status) || !format) {
        return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    }
    icu::UnicodeString text;
    format->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), text);
    return QString::fromUtf16(text.getBuffer(), text.length());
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
