/*
 * Makes the view for a widget context with one registry lookup, by the family in the context's
 * definition, which the caller must have filled in.
 */
#include "ui/tiles/host/TileDispatch.h"

#include "ui/registry/FamilyRegistry.h"
#include "ui/tiles/host/TileView.h"
#include "ui/tiles/host/WidgetContext.h"

namespace TileDispatch {

std::unique_ptr<TileView> view(const WidgetContext &context)
{
    const FamilyRegistry::Row *row = FamilyRegistry::find(context.definition.family);
    return row ? row->tile(context) : FamilyRegistry::standIn(context);
}

} // namespace TileDispatch
