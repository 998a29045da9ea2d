#pragma once

#include "services/connection/RemoteValue.h"

#include <QString>
#include <optional>

// Which of its layouts the tile of a connected widget takes for the widget's kind and the
// store's latest value for it.
enum class IntegrationLayout
{
    // Nothing to show yet: the kind's icon and name over a status line.
    connect,
    // The plan quotas of the value's usage windows, as rings or bars.
    quota,
    // The first rows of the value, title left and subtitle right.
    watchlist,
    // The daily counts as a heat map.
    contributions,
    // Up to three labelled figures side by side.
    overview,
    // The figure and a line through the value's numbers.
    chart,
    // One large figure under a heading.
    number,
};

namespace IntegrationLayouts {

// The first rule that holds wins: no value or no value text, usage windows (whatever the
// kind), a watch-list kind, the contributions kind, an overview kind with metrics, a chart
// kind with at least two numbers, and otherwise the number. Kinds compare exactly.
IntegrationLayout choose(const QString &kind, const std::optional<RemoteValue> &value);

} // namespace IntegrationLayouts
