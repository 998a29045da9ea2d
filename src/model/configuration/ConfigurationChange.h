#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QSet>
#include <QUuid>

// What one assignment of the configuration changed, in the terms the views redraw by: which
// widgets, whether a setting every tile reads changed, whether the docks' rows must be laid out
// again, and whether the to-dos changed.
struct ConfigurationChange
{
    // Widgets of any profile whose record differs, and widgets that came or went.
    QSet<QUuid> widgets;
    // A setting outside the widgets changed (style, monochrome, units, icon style, ...): every
    // tile reads some of them, so every tile draws again.
    bool settings = false;
    // What a dock's row is made of changed: the profiles, their names, the widgets they show,
    // their kinds (and so their widths) and order, the active profile, or a setting.
    bool layout = false;
    bool todos = false;

    bool isEmpty() const { return widgets.isEmpty() && !settings && !layout && !todos; }
    bool operator==(const ConfigurationChange &) const = default;

    // One pass over both values, by widget id.
    static ConfigurationChange between(const DockConfiguration &before, const DockConfiguration &after);
};
