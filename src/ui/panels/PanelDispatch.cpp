/*
 * Finds the section for a widget's family in the family registry and builds it. A name from row()
 * goes back into make() as a registry key, and whatever has no match there ends in the settings
 * hint.
 */
#include "ui/panels/PanelDispatch.h"

#include "model/catalog/Catalog.h"
#include "model/configuration/DockWidget.h"
#include "ui/panels/sections/HintSection.h"
#include "ui/registry/FamilyRegistry.h"

#include <QWidget>

namespace PanelDispatch {

QString row(const QString &family)
{
    const FamilyRegistry::Row *found = FamilyRegistry::find(family);
    return found ? QString(found->sectionName()) : QString(FamilyRegistry::hintSection);
}

QString row(const DockWidget &widget)
{
    return row(Catalog::find(widget.kind).family);
}

const QStringList &families()
{
    // Built on the first call and kept, so the returned reference stays valid and later calls
    // don't walk the registry again.
    static const QStringList keys = [] {
        QStringList result;
        for (const FamilyRegistry::Row &candidate : FamilyRegistry::rows()) {
            if (candidate.section) {
                result.append(candidate.family);
            }
        }
        return result;
    }();
    return keys;
}

QWidget *make(const QString &row, WidgetPanel &panel, QWidget *parent)
{
    const FamilyRegistry::Row *found = FamilyRegistry::find(row);
    // A row may exist without a section function, so both are checked before the call.
    if (found && found->section) {
        return found->section(panel, parent);
    }
    return new HintSection(panel, parent);
}

} // namespace PanelDispatch
