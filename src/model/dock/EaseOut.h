#pragma once

// The desktop's ease-out curve, the short motions use instead of a spring where motion is
// reduced: a cubic Bézier from (0, 0) through (0, 0) and (0.58, 1) to (1, 1). Gives the share of
// the way covered at a share of the time, both from 0 to 1.
namespace EaseOut {

double at(double progress);

} // namespace EaseOut
