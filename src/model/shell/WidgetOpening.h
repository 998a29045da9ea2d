#pragma once

#include "model/configuration/DockWidget.h"

#include <QString>
#include <QStringList>

struct DockConfiguration;

// What a click on a tile does: bring its app forward, show its folder, run its workflow, nothing
// for spacers, and otherwise open the widget's panel.
struct WidgetOpening
{
    enum class Action
    {
        bringApp,
        showFolder,
        nothing,
        runWorkflow,
        openPanel,
    };

    Action action = Action::openPanel;
    // The app's or folder's path.
    QString path;
    // The workflow's steps.
    QStringList steps;

    bool operator==(const WidgetOpening &) const = default;

    // The first rule that holds: a launcher with a path, a folder launcher while folders open in
    // the file manager, a separator or space, a workflow with steps; else the panel.
    static WidgetOpening of(const DockWidget &widget, const DockConfiguration &configuration);
};
