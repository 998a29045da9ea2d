#include "ui/diagnostics/Chrome.h"

#include "ui/dock/DockView.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace Chrome {

QList<Surface> surfaces()
{
    return {
        // One dock as the display without an identifier shows it, not pointed at. Its row scrolls
        // sideways, and its surface fills the window to the bottom edge by design.
        { u"DockView"_s, 960, DockView::surfaceHeight, true,
          [](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
              return std::make_unique<DockView>(store, QString(), 1);
          } },
    };
}

} // namespace Chrome
