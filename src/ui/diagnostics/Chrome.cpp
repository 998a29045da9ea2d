#include "ui/diagnostics/Chrome.h"

#include "ui/shell/MenuBarPanelView.h"
#include "ui/theme/ThemeColor.h"

#include <QWidget>

namespace Chrome {

QList<Surface> surfaces()
{
    return {
        { QStringLiteral("menu-bar-panel"), MenuBarPanelView::panelWidth, 520, false,
          [](AppStore &store, ColorScheme scheme) -> std::unique_ptr<QWidget> {
              auto view = std::make_unique<MenuBarPanelView>(store);
              view->setPalette(Theme::palette(scheme));
              return view;
          } },
    };
}

} // namespace Chrome
