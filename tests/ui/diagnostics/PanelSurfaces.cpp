/*
 * Picks a catalog kind for each panel family up front, but touches the store only when a surface's
 * maker runs: it adds a widget and hands the holder the step that removes it. That step keeps a
 * reference to the store, so the store must outlive the holder.
 */
#include "ui/diagnostics/PanelSurfaces.h"

#include "model/catalog/Catalog.h"
#include "store/AppStore.h"
#include "ui/diagnostics/SurfaceHolder.h"
#include "ui/panels/PanelDispatch.h"
#include "ui/panels/WidgetPanel.h"

using namespace Qt::StringLiterals;

namespace PanelSurfaces {

QList<Chrome::Surface> surfaces()
{
    QList<Chrome::Surface> result;
    for (const QString &family : PanelDispatch::families()) {
        // The first kind of the family in the catalog stands for it.
        QString kind;
        for (const WidgetDefinition &definition : Catalog::items()) {
            if (definition.family == family) {
                kind = definition.id;
                break;
            }
        }
        // A family with no catalog item gets no surface, as there is no kind to add.
        if (kind.isEmpty()) {
            continue;
        }
        result.append(Chrome::Surface {
            u"WidgetPanel-"_s + family,
            width,
            height,
            false,
            [kind](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
                store.add(kind);
                const QList<DockWidget> widgets = store.widgets();
                // Takes the widget just added to be the last; constLast() needs a non-empty list,
                // hence the fresh id otherwise.
                const QUuid id = widgets.isEmpty() ? QUuid::createUuid() : widgets.constLast().id;
                // The widget lives as long as its panel.
                return std::make_unique<SurfaceHolder>(new WidgetPanel(id, store, std::nullopt),
                                                       [&store, id] { store.remove(id); });
            },
        });
    }
    return result;
}

} // namespace PanelSurfaces
