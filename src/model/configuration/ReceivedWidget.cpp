/*
 * Strips a widget's option map in fixed steps: some keys go in any case, one depends on where the
 * widget came from, two are judged by their value. received() is the entry for a whole widget and
 * passes its map through options(), so both calls apply the same rule. Both work on their own
 * copy.
 */
#include "model/configuration/ReceivedWidget.h"

#include "model/common/HttpsAddress.h"
#include "model/configuration/WidgetOption.h"

namespace {

bool isLocalReader(const QString &mode)
{
    return mode == ConnectionMode::codexLocal || mode == ConnectionMode::perplexitySession
        || mode == ConnectionMode::geminiHistory || mode == ConnectionMode::claudeActivity;
}

} // namespace

namespace ReceivedWidget {

QMap<QString, QString> options(QMap<QString, QString> options, Origin origin)
{
    options.remove(WidgetOption::codexExecutable);
    options.remove(WidgetOption::historyDirectory);
    options.remove(WidgetOption::claudeSettings);
    options.remove(WidgetOption::claudeHookExecutable);
    options.remove(WidgetOption::steps);
    options.remove(WidgetOption::paths);
    if (origin != Origin::library) {
        options.remove(WidgetOption::path);
    }
    for (const QLatin1StringView key : { WidgetOption::endpoint, WidgetOption::dashboard }) {
        const auto found = options.constFind(key);
        // A missing key is skipped, so the check runs on a stored value, an empty one included.
        if (found != options.cend() && !HttpsAddress::secure(*found)) {
            options.remove(key);
        }
    }
    // A mode outside isLocalReader(), native included, stays as it came.
    if (isLocalReader(options.value(WidgetOption::connectionMode))) {
        options.remove(WidgetOption::connectionMode);
    }
    return options;
}

DockWidget received(DockWidget widget, Origin origin)
{
    widget.options = options(std::move(widget.options), origin);
    return widget;
}

} // namespace ReceivedWidget
