#pragma once

#include <optional>

// A horizontal swipe across a dock switches its profile: to the left the next one, to the right
// the previous one, wrapping at both ends.
namespace ProfileSwipe {

// Travel needed across (more than this) and tolerated up or down (less than this), in points.
constexpr double across = 80;
constexpr double upOrDown = 40;

struct Conditions
{
    // The user's switch for swiping between profiles.
    bool enabled = true;
    int profiles = 1;
    // A tile is being dragged, or a widget panel, the editor or the library is open.
    bool tileDragged = false;
    bool panelActive = false;
};

// The profile index a swipe with this travel selects from `current`, or none.
std::optional<int> target(const Conditions &conditions, double dx, double dy, int current);

} // namespace ProfileSwipe
