/*
 * Turns text into a noise colour by exact, case-sensitive comparison: "Brown" gives white.
 */
#include "model/audio/NoiseGenerator.h"

NoiseKind NoiseGenerator::kindOf(QStringView kind)
{
    if (kind == u"brown") {
        return NoiseKind::brown;
    }
    if (kind == u"pink") {
        return NoiseKind::pink;
    }
    return NoiseKind::white;
}
