/*
 * Supplies fixed weather readings and sets widgets up to show them. reading() builds the same
 * forecast on each call, varying only with the place and the unit; loader() wraps it as a
 * coroutine, and prepare() points a stored widget at the fixture city and refreshes it.
 */
#include "ui/tiles/weather/WeatherFixture.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"

using namespace Qt::StringLiterals;

namespace WeatherFixture {

namespace {

double inUnit(double celsius, bool fahrenheit)
{
    return fahrenheit ? celsius * 9 / 5 + 32 : celsius;
}

} // namespace

RemoteValue reading(const QString &place, bool fahrenheit)
{
    WeatherSnapshot weather;
    weather.city = place;
    weather.wind = 14.2;
    weather.windDirection = 225;
    weather.windGusts = 31;
    weather.precipitation = 0.4;
    weather.humidity = 64;
    weather.sunrise = u"06:48"_s;
    weather.sunset = u"19:52"_s;
    // Highs, lows, days and codes are read by the same index, so the lists must stay equally long
    // and in the same order.
    for (const double celsius : { 19.4, 21.6, 17.2 }) {
        weather.highs.append(inUnit(celsius, fahrenheit));
    }
    for (const double celsius : { 11.2, 12.8, 10.1 }) {
        weather.lows.append(inUnit(celsius, fahrenheit));
    }
    weather.days = { u"2026-09-10"_s, u"2026-09-11"_s, u"2026-09-12"_s };
    weather.hourly = { { u"2026-09-10T17:00"_s, inUnit(18.6, fahrenheit) },
                       { u"2026-09-10T18:00"_s, inUnit(17.9, fahrenheit) },
                       { u"2026-09-10T19:00"_s, inUnit(16.4, fahrenheit) } };
    weather.codes = { 2, 0, 61 };

    RemoteValue value;
    // Matches the first hourly entry: 18.6 °C shows as 19°, or as 65.48 rounded to 65° in
    // Fahrenheit.
    value.value = QString::number(qRound(inUnit(18.6, fahrenheit))) + u'°';
    value.subtitle = u"Partly cloudy"_s;
    value.symbol = u"cloud.sun.fill"_s;
    value.weather = std::move(weather);
    return value;
}

decltype(RemoteLoaders::weather) loader()
{
    // The parameters are taken by value so that the coroutine owns its copies.
    return [](QString place, bool fahrenheit) -> QCoro::Task<RemoteValue> {
        co_return reading(place, fahrenheit);
    };
}

DockWidget prepare(AppStore &store, const DockWidget &widget)
{
    if (Catalog::find(widget.kind).family != WidgetFamily::weather && widget.kind != "todayClock"_L1) {
        return widget;
    }
    store.set(widget.id, QString(WidgetOption::city), QString(city));
    // The argument predates the change of city, so the widget is looked up again by id and that
    // fresh copy is refreshed and returned. If the store has no such id, the argument comes back
    // and nothing is refreshed.
    const QList<DockWidget> widgets = store.widgets();
    for (const DockWidget &candidate : widgets) {
        if (candidate.id == widget.id) {
            store.refresh(candidate);
            return candidate;
        }
    }
    return widget;
}

} // namespace WeatherFixture
