#pragma once

#include <QList>
#include <QString>
#include <optional>

// The layout modes of the docks, stored by name.
enum class DockLayout
{
    swap,
    revealBottom,
    fixed,
    revealTop,
    replace,
    replaceAutoHide,
    floating,
};

QString toString(DockLayout layout);
// Exact, case-sensitive; any other text is no layout.
std::optional<DockLayout> dockLayoutFromString(const QString &raw);
const QList<DockLayout> &allDockLayouts();
