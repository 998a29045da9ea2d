/*
 * Builds the surfaces as recipes: a name, a size and a function that makes the view later on
 * whatever store it is given, so listing them creates no widget. Two entries are written out, then
 * the onboarding steps and the settings sections are appended in turn, which fixes the order.
 */
#include "ui/diagnostics/Chrome.h"

#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/library/WidgetLibraryView.h"
#include "ui/settings/OnboardingView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/MenuBarPanelView.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace Chrome {

QList<Surface> surfaces()
{
    QList<Surface> result {
        { u"menu-bar-panel"_s, MenuBarPanelView::panelWidth, 520, false,
          [](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
              // As high as its content, like the panel it drops down in.
              return centredAtItsOwnSize(std::make_unique<MenuBarPanelView>(store));
          } },
        { u"widget-library"_s, 820, 620, true,
          [](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
              return std::make_unique<WidgetLibraryView>(store);
          } },
    };
    // Steps count from 0, so the first name is "onboarding-0".
    for (int step = 0; step < OnboardingView::steps; ++step) {
        result.append({ u"onboarding-"_s + QString::number(step), 580, 560, false,
                        [step](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
                            return std::make_unique<OnboardingView>(store, step);
                        } });
    }
    // Each maker captures its section by value, as it runs after this loop's variable is gone; a
    // section "General" would be named "settings-general".
    for (const QString &section : SettingsView::sections()) {
        result.append({ u"settings-"_s + section.toLower(), 868, 610, true,
                        [section](AppStore &store, ColorScheme) -> std::unique_ptr<QWidget> {
                            return std::make_unique<SettingsView>(store, section);
                        } });
    }
    return result;
}

} // namespace Chrome
