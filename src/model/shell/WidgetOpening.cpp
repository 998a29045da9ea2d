/*
 * Chooses a clicked tile's action from its widget's family, kind and options, returning at the
 * first rule that holds. The order matters where rules overlap, and whatever no rule claims gets
 * the default action, openPanel.
 */
#include "model/shell/WidgetOpening.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/WidgetOption.h"
#include "model/configuration/Workflow.h"

WidgetOpening WidgetOpening::of(const DockWidget &widget, const DockConfiguration &configuration)
{
    const QString family = Catalog::find(widget.kind).family;
    const QString path = widget.options.value(WidgetOption::path);
    if (family == WidgetFamily::launcher && !path.isEmpty()) {
        return { Action::bringApp, path, {} };
    }
    // With a path set, only a kind outside the launcher family gets this far, since the rule above
    // has already returned for the others.
    if (widget.kind == QLatin1String("folderLauncher") && configuration.foldersInFinder && !path.isEmpty()) {
        return { Action::showFolder, path, {} };
    }
    if (family == WidgetFamily::space || family == WidgetFamily::separator) {
        return { Action::nothing, {}, {} };
    }
    if (family == WidgetFamily::workflow) {
        const QStringList steps = Workflow::steps(widget.options.value(WidgetOption::steps));
        // A workflow without steps falls through to the panel.
        if (!steps.isEmpty()) {
            return { Action::runWorkflow, {}, steps };
        }
    }
    return {};
}
