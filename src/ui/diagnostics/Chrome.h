#pragma once

#include "platform/ColorSchemePreference.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class AppStore;
class QWidget;

// The window surfaces the rendering check draws besides the tiles, in a fixed order: the status
// panel, the widget library, the three onboarding steps and the nine settings sections.
namespace Chrome {

struct Surface
{
    QString name;
    double width = 0;
    double height = 0;
    // Its content scrolls, so content at its bottom edge is not judged.
    bool scrolls = false;
    // The view on the store; the scheme reaches it through the palette it is drawn with.
    std::function<std::unique_ptr<QWidget>(AppStore &store, ColorScheme scheme)> make;
};

// Built afresh on every call.
QList<Surface> surfaces();

} // namespace Chrome
