/*
 * Describes a display's size and scale in one line, and edits the list of attached displays in
 * place.
 */
#include "model/settings/DisplayChoices.h"

#include "model/settings/SliderReadout.h"

#include <algorithm>
#include <cmath>

namespace DisplayChoices {

QString describe(const QSizeF &size, double scale)
{
    // The cap of a million below applies to the printed scale alone and keeps it out of exponent
    // form; the pixel sizes use the full factor.
    const double factor = std::isfinite(scale) && scale > 0 ? scale : 1;
    // Rounded to two decimals first, so that 1.4999999 reads 1.5; 'g' drops trailing zeros.
    const QString scaleText = QString::number(std::round(std::min(factor, 1e6) * 100) / 100, 'g', 8);
    return QStringLiteral("%1 × %2 pixels · %3× scale")
        .arg(SliderReadout::whole(size.width() * factor))
        .arg(SliderReadout::whole(size.height() * factor))
        .arg(scaleText);
}

void setAttached(DesktopOptions &options, const QString &display, bool attached)
{
    if (!attached) {
        options.attachedDisplays.removeAll(display);
    } else if (!options.attachedDisplays.contains(display)) {
        // A display already in the list keeps its position when ticked again.
        options.attachedDisplays.append(display);
    }
}

} // namespace DisplayChoices
