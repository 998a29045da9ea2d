#include "ui/panels/sections/WeatherSection.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "support/Gaps.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/system/LinkButton.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/Theme.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

// The room between two lines of a text block at a width that does not wrap them: the height of two
// lines less that of one line twice, give or take the rounding of each to whole pixels. Leaves
// the text one line long.
template<typename Text>
int weatherLineGap(Text &text)
{
    const int two = text.heightForWidth(600);
    text.setText(u"Clear"_s);
    const int one = text.heightForWidth(600);
    return two - 2 * one;
}

// The weather client as the store calls it: a reading for a named city after a short wait, and
// the client's refusal for a city that is blank once trimmed.
QCoro::Task<RemoteValue> weatherSectionReading(QString city)
{
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(30);
    co_await wait;
    if (city.trimmed().isEmpty()) {
        throw DomainError(u"Choose a city."_s);
    }
    if (city == u"Atlantis"_s) {
        throw DomainError(u"No place called Atlantis was found."_s);
    }
    RemoteValue value;
    value.value = u"21°"_s;
    value.symbol = u"sun.max.fill"_s;
    value.subtitle = city.trimmed();
    value.detail = u"Clear\nHigh 24° · Low 15°"_s;
    value.updated = QDateTime::currentDateTimeUtc();
    co_return value;
}

QCoro::Task<Coordinate> weatherSectionNoPosition()
{
    throw DomainError(u"Location Services are off."_s);
    co_return Coordinate {};
}

// A store with one weather widget holding `options`, and its panel.
struct WeatherPanel
{
    TestStore t;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;
    QUuid id;

    explicit WeatherPanel(const QMap<QString, QString> &options = {})
    {
        t.environment.loaders.weather = [](QString city, bool) { return weatherSectionReading(city); };
        t.environment.loaders.coordinate = [] { return weatherSectionNoPosition(); };
        store = &t.create();
        store->add(u"weatherCurrent"_s);
        DockWidget widget = store->widgets().constLast();
        widget.options.insert(options);
        store->update(widget);
        id = widget.id;
        panel = std::make_unique<WidgetPanel>(id, *store, widget);
        panel->show();
    }

    WeatherSection &section() const { return *qobject_cast<WeatherSection *>(panel->content()); }
    QString option(const QString &key) const { return panel->widget().options.value(key); }
    // Waits until the store has published a value that is no longer loading.
    bool settled() const
    {
        const auto found = store->remote().constFind(id);
        return found != store->remote().cend() && !found->loading;
    }
};

} // namespace

class WeatherSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void neverFetchedShowsTheForm()
    {
        WeatherPanel opened;
        WeatherSection &section = opened.section();
        QVERIFY(!section.progress()->isVisible());
        QVERIFY(!section.valueLabel()->isVisible());
        QVERIFY(!section.failure()->isVisible());
        QCOMPARE(section.currentLocationButton()->text(), u"Use Current Location…"_s);
        QVERIFY(section.cityField()->isVisible());
        QCOMPARE(section.cityField()->placeholderText(), u"City, e.g. Chicago"_s);
        QVERIFY(section.showButton()->isVisible());
        QVERIFY(!section.showButton()->isEnabled());
        QVERIFY(!section.refreshButton()->isVisible());
        QVERIFY(section.attribution()->isVisible());
        QCOMPARE(section.attribution()->text(), u"Weather data by Open-Meteo"_s);
        // In the caption style: the size and weight of the notes above it.
        QCOMPARE(QFontInfo(section.attribution()->font()).pixelSize(), 10);
        QCOMPARE(section.attribution()->font().weight(), QFont::Normal);
        QCOMPARE(WeatherSection::serviceAddress().scheme(), u"https"_s);
    }

    void formOrRefresh_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("form");
        QTest::newRow("nothing set") << QString() << QString() << true;
        QTest::newRow("city, no mode") << QString() << u"Oslo"_s << false;
        QTest::newRow("city mode") << u"city"_s << u"Oslo"_s << false;
        QTest::newRow("current location keeps the form") << u"current"_s << u"Oslo"_s << true;
        QTest::newRow("a city of spaces counts as set") << u"city"_s << u"  "_s << false;
        QTest::newRow("mode in other case") << u"Current"_s << u"Oslo"_s << false;
    }
    void formOrRefresh()
    {
        QFETCH(QString, mode);
        QFETCH(QString, city);
        QFETCH(bool, form);
        QMap<QString, QString> options;
        if (!mode.isEmpty()) {
            options.insert(WidgetOption::weatherLocation, mode);
        }
        if (!city.isEmpty()) {
            options.insert(WidgetOption::city, city);
        }
        WeatherPanel opened(options);
        QCOMPARE(opened.section().cityField()->isVisible(), form);
        QCOMPARE(opened.section().showButton()->isVisible(), form);
        QCOMPARE(opened.section().refreshButton()->isVisible(), !form);
    }

    void showWeatherStoresTheCityAndFetches()
    {
        WeatherPanel opened;
        WeatherSection &section = opened.section();
        QTest::keyClicks(section.cityField(), u"Paris"_s);
        QVERIFY(section.showButton()->isEnabled());
        QTest::mouseClick(section.showButton(), Qt::LeftButton);
        QCOMPARE(opened.option(WidgetOption::weatherLocation), u"city"_s);
        QCOMPARE(opened.option(WidgetOption::city), u"Paris"_s);
        QVERIFY(section.refreshButton()->isVisible());
        QVERIFY(!section.cityField()->isVisible());
        // A small spinner, turning while the reading is fetched and only then.
        QVERIFY(section.progress()->isVisible());
        QVERIFY(section.progress()->isTurning());
        QCOMPARE(section.progress()->size(), QSize(16, 16));
        QTRY_VERIFY(opened.settled());
        QVERIFY(!section.progress()->isTurning());
        QVERIFY(!section.progress()->isVisible());
        QCOMPARE(section.valueLabel()->text(), u"21°"_s);
        // The condition's symbol stands the default spacing before the reading.
        const QList<QWidget *> reading
            = section.valueLabel()->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(reading.size(), 2);
        QCOMPARE(gapBetween(*reading.constFirst(), *section.valueLabel(), Qt::Horizontal),
                 Theme::defaultSpacing);
        QVERIFY(section.summary()->isVisible());
        QCOMPARE(section.summary()->text(), u"Clear\nHigh 24° · Low 15°"_s);
        // The field keeps its text.
        QCOMPARE(section.cityField()->text(), u"Paris"_s);
        // Seven points between the summary's lines.
        QVERIFY(!section.summary()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QVERIFY(std::abs(weatherLineGap(*section.summary()) - 7) <= 1);

        // Refresh fetches again: the loading value shows at once, only the figure kept.
        QTest::mouseClick(section.refreshButton(), Qt::LeftButton);
        QVERIFY(section.progress()->isVisible());
        QVERIFY(section.valueLabel()->isVisible());
        QCOMPARE(section.valueLabel()->text(), u"21°"_s);
        QTRY_VERIFY(opened.settled());
        QVERIFY(!section.progress()->isVisible());
        QCOMPARE(section.valueLabel()->text(), u"21°"_s);
    }

    void blankCityFailsInOrange()
    {
        WeatherPanel opened;
        WeatherSection &section = opened.section();
        section.cityField()->setText(u"   "_s);
        QVERIFY(section.showButton()->isEnabled());
        // Return in the field does nothing: the button shows the weather.
        QTest::keyClick(section.cityField(), Qt::Key_Return);
        QVERIFY(opened.option(WidgetOption::city).isEmpty());
        QTest::mouseClick(section.showButton(), Qt::LeftButton);
        QCOMPARE(opened.option(WidgetOption::city), u"   "_s);
        QTRY_VERIFY(opened.settled());
        QVERIFY(section.failure()->isVisible());
        QCOMPARE(section.failure()->text(), u"Choose a city."_s);
        QVERIFY(section.refreshButton()->isVisible());
    }

    // A city that was not found: the failure shows in orange above Refresh, and the form comes
    // back only through "Use Current Location…". A panel opened later starts with an empty field.
    void aFailedCityOffersRefresh()
    {
        WeatherPanel opened;
        WeatherSection &section = opened.section();
        QTest::keyClicks(section.cityField(), u"Atlantis"_s);
        QTest::mouseClick(section.showButton(), Qt::LeftButton);
        QTRY_VERIFY(opened.settled());
        QCOMPARE(section.failure()->text(), u"No place called Atlantis was found."_s);
        QVERIFY(section.failure()->isVisible());
        QVERIFY(!section.cityField()->isVisible());
        QVERIFY(!section.showButton()->isVisible());
        QVERIFY(section.refreshButton()->isVisible());

        const WidgetPanel later(opened.id, *opened.store, opened.panel->widget());
        const auto &reopened = *qobject_cast<WeatherSection *>(later.content());
        QVERIFY(!reopened.cityField()->isVisibleTo(&reopened));
        QCOMPARE(reopened.cityField()->text(), QString());
    }

    void currentLocationKeepsTheCity()
    {
        WeatherPanel opened(
            { { WidgetOption::city, u"Oslo"_s }, { WidgetOption::weatherLocation, u"city"_s } });
        WeatherSection &section = opened.section();
        QVERIFY(!section.cityField()->isVisible());
        QTest::mouseClick(section.currentLocationButton(), Qt::LeftButton);
        QCOMPARE(opened.option(WidgetOption::weatherLocation), u"current"_s);
        QCOMPARE(opened.option(WidgetOption::city), u"Oslo"_s);
        QVERIFY(section.cityField()->isVisible());
        QCOMPARE(section.cityField()->text(), QString());
    }
};

QTEST_MAIN(WeatherSectionTest)
#include "WeatherSectionTest.moc"
