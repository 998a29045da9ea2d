#include "OtherWindows.h"

#include "model/catalog/Catalog.h"
#include "store/AppStore.h"
#include "ui/diagnostics/CommandBarSurfaces.h"
#include "ui/diagnostics/EditorSurfaces.h"
#include "ui/diagnostics/IconSurfaces.h"
#include "ui/diagnostics/PanelSurfaces.h"
#include "ui/diagnostics/SpaceSurfaces.h"
#include "ui/diagnostics/SurfaceHolder.h"
#include "ui/dock/DockView.h"
#include "ui/library/WidgetLibraryView.h"
#include "ui/settings/OnboardingView.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace OtherWindows {

namespace {

// The dock in another style than the configured one, which comes back once the dock is gone.
std::unique_ptr<QWidget> styledDock(AppStore &store, const QString &style)
{
    const auto restyle = [&store](const QString &name) {
        DockConfiguration configuration = store.config();
        configuration.style = name;
        store.setConfig(std::move(configuration));
    };
    const QString configured = store.config().style;
    restyle(style);
    auto holder = std::make_unique<SurfaceHolder>(new DockView(store, QString(), 1),
                                                  [restyle, configured] { restyle(configured); });
    // A dock window is see-through where the dock draws nothing.
    holder->setAttribute(Qt::WA_TranslucentBackground);
    return holder;
}

// Onboarding's layout step with `layout` chosen; the configured one comes back once it is gone.
std::unique_ptr<QWidget> withLayout(AppStore &store, DockLayout layout)
{
    const auto choose = [&store](DockLayout chosen) {
        DockConfiguration configuration = store.config();
        configuration.layout = chosen;
        store.setConfig(std::move(configuration));
    };
    const DockLayout configured = store.config().layout;
    choose(layout);
    return std::make_unique<SurfaceHolder>(new OnboardingView(store, 1),
                                           [choose, configured] { choose(configured); });
}

} // namespace

QList<Chrome::Surface> surfaces()
{
    QList<Chrome::Surface> result;
    // The layout step once for each choice: their descriptions and warnings differ in length.
    for (const DockLayout layout : allDockLayouts()) {
        result.append({ u"onboarding-1-"_s + toString(layout), 580, 560, false,
                        [layout](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
                            return withLayout(store, layout);
                        } });
    }
    // The dock as the display without an identifier shows it, not pointed at: in the configured
    // style, then in each other surface style. Its row scrolls sideways, and its surface fills
    // the window to the bottom edge by design.
    result.append({ u"DockView"_s, 960, DockView::surfaceHeight, true,
                    [](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
                        return std::make_unique<DockView>(store, QString(), 1);
                    } });
    for (const QString &style :
         { u"white"_s, u"black"_s, u"lightGlass"_s, u"transparent"_s, u"liquidGlass"_s }) {
        result.append({ u"DockView-"_s + style, 960, DockView::surfaceHeight, true,
                        [style](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
                            return styledDock(store, style);
                        } });
    }
    result += PanelSurfaces::surfaces();
    result += EditorSurfaces::surfaces();
    result += CommandBarSurfaces::surfaces();
    result += SpaceSurfaces::surfaces();
    result += IconSurfaces::surfaces();
    // The library on each of its other categories, named by the category in lower case.
    for (const QString &category : Catalog::categories()) {
        if (category == WidgetLibraryView::allWidgets) {
            continue;
        }
        result.append({ u"widget-library-"_s + category.toLower().replace(u' ', u'-'), 820, 620, true,
                        [category](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
                            auto view = std::make_unique<WidgetLibraryView>(store);
                            view->setCategory(category);
                            return view;
                        } });
    }
    return result;
}

} // namespace OtherWindows
