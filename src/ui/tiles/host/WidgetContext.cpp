/*
 * Answers a view's common questions from the widget, its definition and the store; surface() needs
 * the store pointer to be set.
 */
#include "ui/tiles/host/WidgetContext.h"

#include "model/common/DisplayText.h"
#include "store/AppStore.h"

QString WidgetContext::value(const QString &key, const QString &fallback) const
{
    const auto found = widget.options.constFind(key);
    return found != widget.options.constEnd() ? found.value() : fallback;
}

Theme::Surface WidgetContext::surface() const
{
    return Theme::surface(store->config().style);
}

QString WidgetContext::titleOrName() const
{
    // Only the stored title is clipped; the catalog name is returned whole.
    return widget.title.isEmpty() ? definition.name : DisplayText::clipped(widget.title);
}
