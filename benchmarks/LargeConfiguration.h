#pragma once

#include "model/catalog/Catalog.h"
#include "model/configuration/DockConfiguration.h"

// The largest configuration the program allows: 20 profiles of 150 widgets of every kind in
// turn, each with a few options.
inline DockConfiguration largeConfiguration()
{
    DockConfiguration c;
    c.profiles.clear();
    const QList<WidgetDefinition> &kinds = Catalog::items();
    for (int p = 0; p < 20; ++p) {
        DockProfile profile { QUuid::createUuid(), QStringLiteral("Profile %1").arg(p), {} };
        for (int w = 0; w < 150; ++w) {
            DockWidget widget { QUuid::createUuid(), kinds.at((p * 150 + w) % kinds.size()).id, {}, {} };
            widget.options.insert(QStringLiteral("minutes"), QStringLiteral("25"));
            widget.options.insert(QStringLiteral("city"), QStringLiteral("Zürich"));
            profile.widgets.append(widget);
        }
        c.profiles.append(profile);
    }
    c.validate();
    return c;
}
