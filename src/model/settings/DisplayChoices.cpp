#include "model/settings/DisplayChoices.h"

#include "model/settings/SliderReadout.h"

namespace DisplayChoices {

QString describe(const QSizeF &points, double scale)
{
    return QStringLiteral("%1 × %2 points · %3× scale")
        .arg(SliderReadout::whole(points.width()))
        .arg(SliderReadout::whole(points.height()))
        .arg(SliderReadout::whole(scale));
}

void setAttached(DesktopOptions &options, const QString &display, bool attached)
{
    if (!attached) {
        options.attachedDisplays.removeAll(display);
    } else if (!options.attachedDisplays.contains(display)) {
        options.attachedDisplays.append(display);
    }
}

} // namespace DisplayChoices
