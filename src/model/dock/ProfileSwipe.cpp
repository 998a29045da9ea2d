#include "model/dock/ProfileSwipe.h"

#include <cmath>

namespace ProfileSwipe {

std::optional<int> target(const Conditions &conditions, double dx, double dy, int current)
{
    const int count = conditions.profiles;
    if (!conditions.enabled || count < 2 || conditions.tileDragged || conditions.panelActive) {
        return std::nullopt;
    }
    // Written so that a travel that is not a number switches nothing.
    if (!(std::abs(dx) > across) || !(std::abs(dy) < upOrDown)) {
        return std::nullopt;
    }
    return dx < 0 ? (current + 1) % count : (current + count - 1) % count;
}

} // namespace ProfileSwipe
