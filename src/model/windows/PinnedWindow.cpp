/*
 * Builds the widget that pins a window and finds an existing one by the same option keys, so both
 * functions must agree on them.
 */
#include "model/windows/PinnedWindow.h"

#include <QUuid>
#include <algorithm>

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

bool isPinned(const QList<DockWidget> &widgets, const QString &bundleId, const QString &windowTitle)
{
    // The title is compared as stored at pinning, so a window retitled since then does not match;
    // the app name is not compared.
    return std::any_of(widgets.cbegin(), widgets.cend(), [&](const DockWidget &widget) {
        return widget.kind == kind && widget.options.value(bundleIdKey) == bundleId
            && widget.options.value(windowTitleKey) == windowTitle;
    });
}

} // namespace PinnedWindow
