#include "model/windows/PinnedWindow.h"

#include <QUuid>

namespace PinnedWindow {

DockWidget widget(const QString &bundleId, const QString &appName, const QString &windowTitle)
{
    return DockWidget { QUuid::createUuid(),
                        kind,
                        windowTitle,
                        { { bundleIdKey, bundleId },
                          { windowTitleKey, windowTitle },
                          { appNameKey, appName.isEmpty() ? bundleId : appName } } };
}

} // namespace PinnedWindow
