/*
 * Chooses the text shown or spoken for a dock item: names set by the user or reported by an app
 * are clipped, while fixed texts and catalog names pass unchanged.
 */
#include "ui/dock/DockItemNames.h"

#include "model/catalog/Catalog.h"
#include "model/common/DisplayText.h"

using namespace Qt::StringLiterals;

namespace DockItemNames {

QString widget(const DockWidget &widget)
{
    return widget.title.isEmpty() ? Catalog::find(widget.kind).name : DisplayText::clipped(widget.title);
}

QString app(const RunningApp &app)
{
    return app.name.isEmpty() ? u"App"_s : DisplayText::clipped(app.name);
}

QString profile(const DockProfile &profile)
{
    return DisplayText::clipped(profile.name);
}

QString addButton()
{
    return u"Add widgets"_s;
}

} // namespace DockItemNames
