#include "ui/diagnostics/EditorSurfaces.h"

#include "model/catalog/Catalog.h"
#include "ui/editor/WidgetEditor.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

Chrome::Surface editorSurface(const QString &name, const QString &kind)
{
    return Chrome::Surface {
        u"WidgetEditor-"_s + name,
        double(WidgetEditor::contentWidth),
        double(WidgetEditor::contentHeight(kind)),
        true,
        [kind](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
            // The editor works on a copy: the widget need not be in the store.
            return std::make_unique<WidgetEditor>(store,
                                                  DockWidget { QUuid::createUuid(), kind, QString(), {} });
        },
    };
}

} // namespace

namespace EditorSurfaces {

QList<Chrome::Surface> surfaces()
{
    QList<Chrome::Surface> result;
    // The first kind of each family in the catalog stands for it.
    QSet<QString> families;
    for (const WidgetDefinition &definition : Catalog::items()) {
        if (!families.contains(definition.family)) {
            families.insert(definition.family);
            result.append(editorSurface(definition.family, definition.id));
        }
    }
    result.append(editorSurface(u"claudePlanUsage"_s, u"claudePlanUsage"_s));
    result.append(editorSurface(u"codexUsage"_s, u"codexUsage"_s));
    return result;
}

} // namespace EditorSurfaces
