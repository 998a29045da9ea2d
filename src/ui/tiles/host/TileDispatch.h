#pragma once

#include <memory>

class TileView;
struct WidgetContext;

// Picks the view of a widget's catalog family. Families are compared whole and with their
// letter case; the first row that matches wins, and a family no row names gets a basic tile.
namespace TileDispatch {

std::unique_ptr<TileView> view(const WidgetContext &context);

} // namespace TileDispatch
