#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "store/RemoteLoaders.h"

class AppStore;

// A made-up forecast for the rendering check, so that every weather face draws a reading
// without asking a service.
namespace WeatherFixture {

// The place every fixture widget is set to.
inline constexpr QLatin1StringView city { "Oslo" };

// A forecast for the place starting on 2026-09-10, in the unit asked for.
RemoteValue reading(const QString &place, bool fahrenheit);
// A weather loader that answers at once with reading().
decltype(RemoteLoaders::weather) loader();

// Widgets that show a weather reading (the weather family and the today clock) get the fixture
// place and a refresh; the widget as the store now holds it is returned. Others are returned
// unchanged.
DockWidget prepare(AppStore &store, const DockWidget &widget);

} // namespace WeatherFixture
