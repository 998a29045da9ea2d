#include "ui/diagnostics/Chrome.h"

#include "ui/diagnostics/PanelSurfaces.h"
#include "ui/dock/DockView.h"
#include "ui/shell/MenuBarPanelView.h"
#include "ui/theme/ThemeColor.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace Chrome {

QList<Surface> surfaces()
{
    QList<Surface> result {
        { QStringLiteral("menu-bar-panel"), MenuBarPanelView::panelWidth, 520, false,
          [](AppStore &store, ColorScheme scheme) -> std::unique_ptr<QWidget> {
              auto view = std::make_unique<MenuBarPanelView>(store);
              view->setPalette(Theme::palette(scheme));
              return view;
          } },
        // One dock as the display without an identifier shows it, not pointed at. Its row scrolls
        // sideways, and its surface fills the window to the bottom edge by design.
        { u"DockView"_s, 960, DockView::surfaceHeight, true,
          [](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
              return std::make_unique<DockView>(store, QString(), 1);
          } },
    };
    result += PanelSurfaces::surfaces();
    return result;
}

} // namespace Chrome
