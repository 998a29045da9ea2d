/*
 * Checks what the weather tile shows, from the loader's answer to the painted words. The
 * placeholder test drives a store whose weather loader is replaced by a coroutine that waits,
 * throws or answers, and then asks the tile for its reading or its placeholder. The other tests
 * skip the store and hand a prepared reading straight to the face. They compare its list of texts,
 * look at the pixels it inks, or read the words and fonts a recording paint device collected.
 * Expected texts depend on the default locale, which is fixed once before the first test.
 */
#include "ui/tiles/weather/WeatherTile.h"

#include "model/catalog/Catalog.h"
#include "model/common/DomainError.h"
#include "model/dock/DockMetrics.h"
#include "model/time/DateFormatterCache.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/weather/WeatherFixture.h"
#include "ui/tiles/weather/WeatherMini.h"

#include <QPainter>
#include <QTest>
#include <qcoro/qcorosignal.h>

using Options = QMap<QString, QString>;

// Holds a fetch until the test ends.
class Gate : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // No test emits this, so a fetch that awaits it stays suspended and the tile keeps its loading
    // text.
    void opened();
};

namespace {

// How the replaced loader behaves in a row; with none, the store is not asked to refresh at all.
enum class Fetch
{
    none,
    pending,
    failing,
    answering,
};

RemoteValue fixture()
{
    return WeatherFixture::reading("Oslo", false);
}

// Asks a face for its words without painting it, so these rows need neither a size nor a colour
// scheme.
QStringList texts(const QString &kind, const RemoteValue &value)
{
    return WeatherMini(DockWidget { QUuid::createUuid(), kind, {}, {} }, value).texts();
}

} // namespace

class WeatherTileTest : public QObject
{
    Q_OBJECT

    Gate m_gate;

private Q_SLOTS:
    void initTestCase();
    void placeholder_data();
    void placeholder();
    void faces_data();
    void faces();
    void facesStayInTheTile();
    void conditionLineWraps_data();
    void conditionLineWraps();
    void aReadingWithoutItsSnapshot_data();
    void aReadingWithoutItsSnapshot();
};

void WeatherTileTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Formatters made under an earlier default locale would otherwise go on being used.
    DateFormatterCache::shared().clear();
}

void WeatherTileTest::placeholder_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<Fetch>("fetch");
    QTest::addColumn<QString>("shown");
    const Options oslo { { "city", "Oslo" } };
    QTest::newRow("nothing fetched") << Options() << Fetch::none << "Choose City";
    QTest::newRow("first fetch running") << oslo << Fetch::pending << "Loading…";
    QTest::newRow("failed without a city") << Options() << Fetch::failing << "Choose City";
    // Most often a city that was not found: the tile asks for another.
    QTest::newRow("failed for a city") << oslo << Fetch::failing << "Choose City";
    // This row names no city, only the current location, and the coordinate loader below always
    // throws.
    QTest::newRow("failed at the current location")
        << Options { { "weatherLocation", "current" } } << Fetch::failing << "Choose City";
    QTest::newRow("a reading") << oslo << Fetch::answering << "19°";
}

void WeatherTileTest::placeholder()
{
    // The alias is needed here: the comma in QMap<QString, QString> would split the macro's
    // arguments.
    QFETCH(Options, options);
    QFETCH(Fetch, fetch);
    QFETCH(QString, shown);
    TestStore test;
    // The city is taken by value, so the coroutine's frame keeps its own copy while the fetch is
    // suspended.
    test.environment.loaders.weather = [this, fetch](QString city, bool) -> QCoro::Task<RemoteValue> {
        if (fetch == Fetch::pending) {
            co_await qCoro(&m_gate, &Gate::opened);
        }
        if (fetch == Fetch::failing) {
            throw DomainError::invalid("Choose a city.");
        }
        co_return WeatherFixture::reading(city, false);
    };
    test.environment.loaders.coordinate = []() -> QCoro::Task<Coordinate> {
        throw DomainError::invalid("Location unavailable.");
        // Never reached, but a co_return makes this lambda a coroutine. Without it the exception
        // would leave the call itself and not travel inside the task to whoever awaits it.
        co_return Coordinate {};
    };
    AppStore &store = test.create();
    const DockWidget widget { QUuid::createUuid(), "weatherCurrent", {}, options };
    if (fetch != Fetch::none) {
        store.refresh(widget);
        // Lets work queued by the refresh run before the tile is built; a pending fetch is still
        // waiting at its gate afterwards.
        QCoreApplication::processEvents();
    }
    const WeatherTile tile({ widget, &store, store.now(), Catalog::find(widget.kind) });
    // A reading without a value counts as empty text, so it fails the comparison and is not
    // mistaken for a placeholder.
    const QString text = tile.reading() ? tile.reading()->value.value_or(QString())
                                        : WeatherFaces::placeholderText(tile.placeholder());
    QCOMPARE(text, shown);
    if (tile.reading()) {
        return;
    }
    // Drawn whole in the narrowest weather tile, with "Weather" below it: no word is cut.
    const QSize size(int(Catalog::find(widget.kind).width), 64);
    PaintRecorder recorder(size);
    {
        // The painter lives in a block of its own so that it has finished before the recorder is
        // read.
        QPainter painter(&recorder);
        tile.paint(painter, QRectF(8, 0, size.width() - 16, size.height()), ColorScheme::light);
    }
    // Joining with spaces makes a wrapped text whole again: "Choose" and "City" on two lines still
    // give "Choose City Weather", while a shortened word would not match.
    QCOMPARE(recorder.texts().join(QLatin1Char(' ')), shown + QStringLiteral(" Weather"));
}

void WeatherTileTest::faces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RemoteValue>("value");
    QTest::addColumn<QStringList>("texts");

    RemoteValue bare;
    bare.value = "72°";
    RemoteValue nothing;
    // Without speed, direction and gusts the wind face falls back to a dash and a sentence, and
    // the gust line disappears.
    RemoteValue calm = fixture();
    calm.weather->windDirection.reset();
    calm.weather->windGusts.reset();
    calm.weather->wind.reset();
    RemoteValue failed = fixture();
    failed.failed = true;
    RemoteValue forecast = fixture();
    // Two highs but one low: the second day is still listed, with its high alone. Values are
    // rounded to whole degrees, so 21.5 becomes 22 and 18.4 becomes 18.
    forecast.weather->highs = { 21.5, 18.4 };
    forecast.weather->lows = { 12.0 };
    // The first entry reads "Today" because of its place in the list, as no clock is passed in and
    // 2025-01-05 is a fixed Sunday. The second is named from its date, a Monday.
    forecast.weather->days = { "2025-01-05", "2025-01-06" };
    RemoteValue shortDays = forecast;
    // A high with no day to go with it keeps its temperature and gets a dash for a name.
    shortDays.weather->days = { "2025-01-05" };
    RemoteValue otherDates = forecast;
    // A date that is not in the ISO form gives the same dash as a missing one.
    otherDates.weather->days = { "2025-01-05", "06.01.2025" };
    RemoteValue cold = fixture();
    // Halves round away from zero, so -2.5 becomes -3, and -0.6 becomes -1. The -0.4 must read
    // "0°" and not "-0°". The fourth high, 30, is dropped because the face shows three days.
    cold.weather->highs = { -0.4, -0.6, -2.5, 30 };
    cold.weather->lows = {};
    cold.weather->days = { "2025-01-05", "2025-01-06", "2025-01-07" };
    RemoteValue hours = fixture();
    // A time is cut to what follows the T, and "9h", which has none, is shown as it is. 3.5 rounds
    // to 4 and -1.2 to -1; the fourth hour is left out.
    hours.weather->hourly = {
        { "2025-01-06T14:00", 3.5 }, { "9h", -1.2 }, { "2025-01-06T16:00", 2 }, { "2025-01-06T17:00", 1 }
    };

    QTest::newRow("no forecast") << "weatherWind" << bare << QStringList { "72°" };
    QTest::newRow("no value at all") << "weatherForecast" << nothing << QStringList { "—" };
    QTest::newRow("wind") << "weatherWind" << fixture() << QStringList { "14 km/h", "SW", "Gusts 31 km/h" };
    QTest::newRow("calm") << "weatherWind" << calm << QStringList { "—", "Direction unavailable" };
    QTest::newRow("detailed") << "weatherDetailed" << fixture()
                              << QStringList { "19°", "Oslo", "14 km/h", "0.4 mm" };
    QTest::newRow("sun cycle") << "weatherSunCycle" << fixture() << QStringList { "06:48", "19:52" };
    QTest::newRow("forecast") << "weatherForecast" << forecast
                              << QStringList { "Today", "22°", "12°", "Mon", "18°" };
    QTest::newRow("today and forecast")
        << "weatherTodayForecast" << forecast << QStringList { "Today", "22°", "12°", "Mon", "18°" };
    QTest::newRow("missing day") << "weatherForecast" << shortDays
                                 << QStringList { "Today", "22°", "12°", "—", "18°" };
    QTest::newRow("other date form") << "weatherForecast" << otherDates
                                     << QStringList { "Today", "22°", "12°", "—", "18°" };
    QTest::newRow("three of four days, no minus zero")
        << "weatherForecast" << cold << QStringList { "Today", "0°", "Mon", "-1°", "Tue", "-3°" };
    QTest::newRow("hourly") << "weatherHourly" << hours
                            << QStringList { "14:00", "4°", "9h", "-1°", "16:00", "2°" };
    QTest::newRow("condition") << "weatherCondition" << fixture() << QStringList { "Partly cloudy", "Oslo" };
    QTest::newRow("compact") << "weatherCurrent" << fixture() << QStringList { "19°", "Partly cloudy" };
    // After a failure the last value stays and only the line below it changes.
    QTest::newRow("compact failed") << "weatherCurrent" << failed << QStringList { "19°", "Update failed" };
    QTest::newRow("unknown kind is compact")
        << "weather" << fixture() << QStringList { "19°", "Partly cloudy" };
}

void WeatherTileTest::faces()
{
    QFETCH(QString, kind);
    QFETCH(RemoteValue, value);
    QFETCH(QStringList, texts);
    // As the fetched variable is also called texts, the helper needs the leading colons.
    QCOMPARE(::texts(kind, value), texts);
}

// Paints each weather face of the catalog in both schemes on an empty tile and measures the box
// around everything it inked. A new catalog entry of that family is covered without a change here.
void WeatherTileTest::facesStayInTheTile()
{
    for (const WidgetDefinition &definition : Catalog::items()) {
        if (definition.family != "weather") {
            continue;
        }
        for (const ColorScheme scheme : { ColorScheme::dark, ColorScheme::light }) {
            QImage image(int(definition.width), int(DockMetrics::tileHeight),
                         QImage::Format_ARGB32_Premultiplied);
            // Starting from full transparency lets any pixel with some opacity count as ink.
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                const DockWidget widget { QUuid::createUuid(), definition.id, {}, {} };
                WeatherMini(widget, fixture())
                    .paint(painter,
                           QRectF(DockMetrics::tileInset, 0, definition.width - 2 * DockMetrics::tileInset,
                                  DockMetrics::tileHeight),
                           scheme);
            }
            QRect inked;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0) {
                        // Uniting with a null rectangle gives the other one, so the first inked
                        // pixel starts the box.
                        inked |= QRect(x, y, 1, 1);
                    }
                }
            }
            QVERIFY2(!inked.isEmpty(), qPrintable(definition.id));
            // QRect::right() and bottom() name the last pixel inside. In a tile 92 wide, ink may
            // cover columns 8 to 83; the first row must stay empty, and the last inked row may be
            // 62 at most.
            QVERIFY2(inked.left() >= 8 && inked.right() < image.width() - 8 && inked.top() > 0
                         && inked.bottom() < 63,
                     qPrintable(definition.id));
        }
    }
}

void WeatherTileTest::conditionLineWraps_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("lines");
    // The face gets the width less 8 on each side: 76 pixels here, where the two words need two
    // lines, and 164 in the next row, where one is enough.
    QTest::newRow("narrow tile") << "weatherCurrent" << QSize(92, 64) << "Partly cloudy" << 2;
    QTest::newRow("condition face, one line") << "weatherCondition" << QSize(180, 64) << "Partly cloudy" << 1;
    QTest::newRow("condition face with room")
        << "weatherCondition" << QSize(180, 140) << "Thunderstorm with slight and heavy hail" << 2;
}

void WeatherTileTest::conditionLineWraps()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QString, condition);
    QFETCH(int, lines);
    RemoteValue value = fixture();
    // The faces take the condition from the subtitle, so replacing it is enough to try a longer
    // text.
    value.subtitle = condition;
    PaintRecorder recorder(size);
    {
        QPainter painter(&recorder);
        WeatherMini(DockWidget { QUuid::createUuid(), kind, {}, {} }, value)
            .paint(painter, QRectF(8, 0, size.width() - 16, size.height()), ColorScheme::dark);
    }
    // The condition is drawn whole, over as many lines as it needs, never cut short.
    const QStringList drawn = recorder.texts();
    QVERIFY2(drawn.join(' ').contains(condition), qPrintable(drawn.join(" | ")));
    QVERIFY2(!drawn.join(' ').contains(u'…'), qPrintable(drawn.join(" | ")));
    const QStringList words = condition.split(' ');
    int shown = 0;
    for (const QString &text : drawn) {
        // Counts the drawn texts that are lines of the condition: the first word must be one of
        // its words and the whole text must occur in it. "Partly" and "cloudy" drawn apart give 2,
        // while a temperature such as "19°" adds nothing.
        shown += words.contains(text.split(' ').first()) && condition.contains(text) ? 1 : 0;
    }
    QCOMPARE(shown, lines);
}

// These three kinds have different faces when the snapshot is there; without it they must all look
// alike.
void WeatherTileTest::aReadingWithoutItsSnapshot_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("compact") << "weatherCurrent";
    QTest::newRow("wind") << "weatherWind";
    QTest::newRow("forecast") << "weatherForecast";
}

// A reading kept while its refresh runs or after it failed shows its text alone, whatever the
// kind, in the desktop's title 2 style.
void WeatherTileTest::aReadingWithoutItsSnapshot()
{
    QFETCH(QString, kind);
    RemoteValue value = fixture();
    value.weather.reset();
    const QSize size(int(Catalog::find(kind).width), 64);
    // The device is twice as large because the painter is scaled by two. The font is still
    // expected at its unscaled size, 17 and not 34.
    PaintRecorder recorder(size * 2);
    {
        QPainter painter(&recorder);
        painter.scale(2, 2);
        WeatherMini(DockWidget { QUuid::createUuid(), kind, {}, {} }, value)
            .paint(painter, QRectF(8, 0, size.width() - 16, size.height()), ColorScheme::light);
    }
    // Exactly one text may be drawn, so neither the city nor the condition may appear beside the
    // value.
    QCOMPARE(recorder.texts(), QStringList { *value.value });
    const PaintRecorder::Mark &mark = recorder.marks().constFirst();
    // QFontInfo gives a size in pixels even for a font set in points, where QFont::pixelSize()
    // would return -1.
    QCOMPARE(QFontInfo(mark.font).pixelSize(), 17);
    QCOMPARE(mark.font.weight(), QFont::Normal);
    QCOMPARE(mark.font.letterSpacing(), 0.0);
}

QTEST_MAIN(WeatherTileTest)
#include "WeatherTileTest.moc"
