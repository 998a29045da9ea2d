#pragma once

#include <memory>

class TileView;
struct WidgetContext;

// Picks the view of a widget's catalog family from the family registry; a family no row names
// gets the stand-in tile.
namespace TileDispatch {

std::unique_ptr<TileView> view(const WidgetContext &context);

} // namespace TileDispatch
