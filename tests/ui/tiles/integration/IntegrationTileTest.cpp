/*
 * Checks how an integration tile picks its layout from the widget's kind and its value, and what
 * it then paints. The helpers build a widget, look up a sample value by name and draw the tile on
 * a transparent image, so the tests can count painted pixels or search for a colour. Most cases
 * are table rows that name a kind and a sample. The last tests go one level up, to
 * IntegrationFamilyTile, which chooses the view and passes on the value held in a store.
 */
#include "ui/tiles/integration/IntegrationTile.h"

#include "model/catalog/Catalog.h"
#include "model/dock/DockMetrics.h"
#include "support/TestStore.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/integration/IntegrationFamilyTile.h"
#include "ui/tiles/integration/IntegrationHeading.h"
#include "ui/windows/ZoomMeetingTile.h"

#include <QDir>
#include <QPainter>
#include <QTest>

// Lets the test tables carry the layout as a column. The macro belongs at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(IntegrationLayout)

namespace {

using Options = QMap<QString, QString>;

// Pixels per logical unit. The image size and its device pixel ratio in draw() must both use it,
// or the tile would fill the wrong part of the image.
constexpr double density = 2;

// Each call creates a new id, so two widgets of one kind never share an entry in a store.
DockWidget widget(const QString &kind, Options options = {})
{
    return DockWidget { QUuid::createUuid(), kind, {}, std::move(options) };
}

// The values a tile meets, by name.
std::optional<RemoteValue> value(const QString &name)
{
    // No value at all, as opposed to the two samples below, which hold a state and a subtitle but
    // no text. The layout table expects the connect layout for all three.
    if (name == "none") {
        return std::nullopt;
    }
    RemoteValue v;
    v.subtitle = "+2.4% today";
    if (name == "loading, no text") {
        v.subtitle = "Updating…";
        v.loading = true;
        return v;
    }
    if (name == "failed, no text") {
        v.subtitle = "The service did not answer.";
        v.failed = true;
        return v;
    }
    // From here on the text is set. An empty string is still a set value and leads to the number
    // layout, while an unset one leads to connect. A name without a branch below, such as "plain",
    // ends up with just 1,284 and the subtitle.
    v.value = name == "empty text" ? "" : "1,284";
    if (name == "windows" || name == "three windows") {
        // The third number is the share used: 85 leaves 15 percent and 30 leaves 70, so one sample
        // covers a nearly spent window and a roomy one.
        v.usageWindows = { { "five", "5 hours", 85, {}, {} }, { "week", "7 days", 30, {}, {} } };
        if (name == "three windows") {
            v.usageWindows.append({ "month", "30 days", 5, {}, {} });
        }
    } else if (name == "metrics") {
        v.metrics = {
            { "Sales", "$12,450" }, { "Orders", "89" }, { "Average order", "$139.89" }, { "Refunds", "2" }
        };
    } else if (name == "one number") {
        // One number is too few for a chart; the layout table relies on this.
        v.numbers = { 4 };
    } else if (name == "numbers") {
        v.numbers = { 3, 5, 4, 8, 6, 9, 12 };
    } else if (name == "rows") {
        // The last two rows carry a price without a change, so both forms of the detail text get
        // drawn.
        v.rows = { { "1", "AAPL", "189.20 +1.2%", {} },
                   { "2", "MSFT", "402.10 −0.4%", {} },
                   { "3", "NVDA", "880.00 +3.0%", {} },
                   { "4", "TSLA", "170.00", {} },
                   { "5", "AMZN", "180.00", {} } };
    } else if (name == "days") {
        // The values repeat every 11 days and range from -2 to 8: day 0 gives -2, day 1 gives 5,
        // day 2 gives 14 % 11 - 2 = 1. The drawing so meets negative counts as well.
        for (int day = 0; day < 300; ++day) {
            v.numbers.append((day * 7) % 11 - 2);
        }
    } else if (name == "loading overview") {
        // Text and metrics stay set while loading is true, the state of a refresh running over
        // earlier content.
        v.subtitle = "Updating…";
        v.loading = true;
        v.metrics = { { "Stars", "1.2k" }, { "Forks", "88" } };
    } else if (name == "failed figure") {
        // Unlike "failed, no text", this keeps the figure, so the tile stays in its own layout and
        // shows the failure there.
        v.subtitle = "The service did not answer.";
        v.failed = true;
    } else if (name == "loading figure") {
        v.subtitle = "Updating…";
        v.loading = true;
    }
    return v;
}

// Width is the full logical width; the view gets a rectangle narrowed by the inset on both sides.
// The transparent fill matters to inkedPixels(), which takes every pixel that is not fully
// transparent as painted by the view.
QImage draw(const TileView &view, double width, ColorScheme scheme)
{
    QImage image(int(width * density), int(DockMetrics::tileHeight * density),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    view.paint(painter,
               QRectF(DockMetrics::tileInset, 0, width - 2 * DockMetrics::tileInset, DockMetrics::tileHeight),
               scheme);
    return image;
}

// Counts device pixels, faint antialiased edges included, so one logical unit square can add up to
// 4 at a density of 2.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// Whether some pixel is drawn in fully opaque colour close to the given one.
bool shows(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Each channel may be off by at most 11. Partly transparent pixels are skipped, so
            // thin antialiased strokes alone may not be found; the colour needs some solid area.
            if (qAlpha(pixel) == 255 && std::abs(qRed(pixel) - color.red()) < 12
                && std::abs(qGreen(pixel) - color.green()) < 12
                && std::abs(qBlue(pixel) - color.blue()) < 12) {
                return true;
            }
        }
    }
    return false;
}

// Renders go to the folder named by HALVORN_TILE_IMAGES, to be looked at.
void keep(const QImage &image, const QString &name)
{
    // Nothing is written unless the variable is set. The folder is created when needed, and an
    // image of the same name is overwritten.
    const QString folder = qEnvironmentVariable("HALVORN_TILE_IMAGES");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + ".png"));
    }
}

} // namespace

// The store in m_test is shared by the rows of familyChoosesTheView; the other tests build tiles
// directly or bring their own store.
class IntegrationTileTest : public QObject
{
    Q_OBJECT

    TestStore m_test;

private Q_SLOTS:
    // Qt Test pairs functions by name: the one ending in _data fills the table, and its partner
    // then runs once per row, so both names must change together.
    void layoutChoice_data();
    void layoutChoice();
    void everyLayoutDraws_data();
    void everyLayoutDraws();
    void failureAndQuotaColours();
    void emptyWatchListDrawsNothing_data();
    void emptyWatchListDrawsNothing();
    void headingTitle_data();
    void headingTitle();
    void familyChoosesTheView_data();
    void familyChoosesTheView();
    void familyHandsOnTheStoresValue();
};

// Together the rows fix the order of the choice. Without text the layout is connect, whatever the
// state; usage windows win over the kind; then the kind decides, but an overview also needs
// metrics and a chart more than one number. Whatever is left is a plain number.
void IntegrationTileTest::layoutChoice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<IntegrationLayout>("layout");
    using L = IntegrationLayout;
    QTest::newRow("no value") << "analyticsGitHub"
                              << "none" << L::connect;
    QTest::newRow("loading without text") << "analyticsGitHub"
                                          << "loading, no text" << L::connect;
    QTest::newRow("failed without text") << "analyticsGitHub"
                                         << "failed, no text" << L::connect;
    QTest::newRow("plain figure") << "analyticsGitHub"
                                  << "plain" << L::number;
    QTest::newRow("empty text is a figure") << "analyticsGitHub"
                                            << "empty text" << L::number;
    QTest::newRow("gauge kind with windows") << "claudePlanUsageGauge"
                                             << "windows" << L::quota;
    // The kind alone would give a watch list here, and an overview in the row after next; the
    // windows in the value override both.
    QTest::newRow("windows beat a watch list") << "stockWatchlist"
                                               << "windows" << L::quota;
    QTest::newRow("windows beat an overview") << "analyticsGitHubOverview"
                                              << "windows" << L::quota;
    QTest::newRow("watch list") << "cryptoWatchlist"
                                << "rows" << L::watchlist;
    // A watch list keeps its layout without rows and does not fall back to a number, unlike an
    // overview without metrics.
    QTest::newRow("watch list without rows") << "stockWatchlist"
                                             << "plain" << L::watchlist;
    // The rows are the same as for a real watch list, but the lower case l makes the kind an
    // unknown one, so it falls through to number.
    QTest::newRow("kinds compare with case") << "stockwatchlist"
                                             << "rows" << L::number;
    QTest::newRow("contributions") << "analyticsGitHubContributions"
                                   << "days" << L::contributions;
    QTest::newRow("overview") << "shopifyOverview"
                              << "metrics" << L::overview;
    QTest::newRow("overview without metrics") << "analyticsGitHubOverview"
                                              << "plain" << L::number;
    QTest::newRow("overview kept while loading") << "analyticsGitHubOverview"
                                                 << "loading overview" << L::overview;
    // Metrics alone do not make an overview; the kind has to be one as well. The last row shows
    // the same for numbers and charts.
    QTest::newRow("metrics of another kind") << "shopifyRevenue"
                                             << "metrics" << L::number;
    QTest::newRow("chart with one number") << "analyticsPlausibleChart"
                                           << "one number" << L::number;
    QTest::newRow("chart") << "analyticsPlausibleChart"
                           << "numbers" << L::chart;
    QTest::newRow("trends chart") << "shopifyTrends"
                                  << "numbers" << L::chart;
    QTest::newRow("numbers of another kind") << "shopifyRevenue"
                                             << "numbers" << L::number;
}

void IntegrationTileTest::layoutChoice()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(IntegrationLayout, layout);
    // The fetched variable hides the helper of the same name, so the call needs the leading colons
    // to reach the function.
    QCOMPARE(IntegrationTile(widget(kind), ::value(value)).layout(), layout);
}

// One row per look, including both forms of the quota layout, rings and bars. The row names double
// as file names for the saved pictures.
void IntegrationTileTest::everyLayoutDraws_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::newRow("connect") << "analyticsGitHub"
                             << "none";
    QTest::newRow("connect, updating") << "analyticsStripe"
                                       << "loading, no text";
    QTest::newRow("connect, unavailable") << "analyticsGitHub"
                                          << "failed, no text";
    QTest::newRow("number") << "stockQuote"
                            << "plain";
    QTest::newRow("number, failed") << "analyticsGitHub"
                                    << "failed figure";
    QTest::newRow("gauges") << "codexUsageGauge"
                            << "three windows";
    QTest::newRow("bars") << "claudePlanUsage"
                          << "windows";
    QTest::newRow("watch list") << "stockWatchlist"
                                << "rows";
    QTest::newRow("contributions") << "analyticsGitHubContributions"
                                   << "days";
    QTest::newRow("overview") << "shopifyOverview"
                              << "metrics";
    QTest::newRow("chart") << "analyticsSimpleAnalyticsChart"
                           << "numbers";
}

void IntegrationTileTest::everyLayoutDraws()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    const IntegrationTile tile(widget(kind), ::value(value));
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        const QImage image = draw(tile, Catalog::find(kind).width, scheme);
        // The tag becomes a file name: "connect, updating" turns into "connect-updating", followed
        // by the scheme's name, so light and dark do not overwrite each other.
        keep(image, QString(QTest::currentDataTag()).replace(' ', '-').remove(',') + '-' + toString(scheme));
        // A low bar that only rules out an almost empty tile: 200 device pixels are 50 logical
        // unit squares at a density of 2.
        QVERIFY2(inkedPixels(image) > 200, qPrintable(toString(scheme)));
    }
}

void IntegrationTileTest::failureAndQuotaColours()
{
    // The colours are resolved for the light scheme, the one the lambda below draws with;
    // resolving them for another scheme could make the searches miss.
    const QColor orange = ThemeColor::hue(ThemeColor::Hue::orange).resolve(ColorScheme::light);
    const QColor electric = ThemeColor::electric().resolve(ColorScheme::light);
    const QColor green = ThemeColor::hue(ThemeColor::Hue::green).resolve(ColorScheme::light);
    const auto image = [](const QString &kind, const std::optional<RemoteValue> &v) {
        return draw(IntegrationTile(widget(kind), v), 160, ColorScheme::light);
    };

    // The four orange checks go in pairs: with and without a figure, orange appears when the
    // refresh failed and is absent otherwise.
    QVERIFY(!shows(image("analyticsGitHub", value("none")), orange));
    QVERIFY(shows(image("analyticsGitHub", value("failed, no text")), orange));
    QVERIFY(!shows(image("analyticsGitHub", value("plain")), orange));
    QVERIFY(shows(image("analyticsGitHub", value("failed figure")), orange));
    QVERIFY(shows(image("stockChart", value("numbers")), green));

    // Rings turn orange once less than a fifth is left; bars never do.
    RemoteValue quota = *value("plain");
    // With 30 used, 70 is left and the ring keeps the electric colour. The same window is then set
    // to 85, which leaves 15, below the limit of 20, and the ring must turn orange with no
    // electric left.
    quota.usageWindows = { { "five", "5 hours", 30, {}, {} } };
    QVERIFY(shows(image("codexUsageGauge", quota), electric));
    QVERIFY(!shows(image("codexUsageGauge", quota), orange));
    quota.usageWindows.first().used = 85;
    QVERIFY(shows(image("codexUsageGauge", quota), orange));
    QVERIFY(!shows(image("codexUsageGauge", quota), electric));
    // The same 85 as in the ring that turned orange, now drawn as bars: these keep the electric
    // colour.
    QVERIFY(!shows(image("claudePlanUsage", quota), orange));
    QVERIFY(shows(image("claudePlanUsage", quota), electric));
}

// All samples here have a text but no rows. The text alone must not make the tile draw a figure.
void IntegrationTileTest::emptyWatchListDrawsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::newRow("no rows") << "stockWatchlist"
                             << "plain";
    // A failed or running refresh brings no rows: no heading, no mark, an empty tile.
    QTest::newRow("failed") << "cryptoWatchlist"
                            << "failed figure";
    QTest::newRow("updating") << "stockWatchlist"
                              << "loading figure";
}

void IntegrationTileTest::emptyWatchListDrawsNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    const IntegrationTile tile(widget(kind), ::value(value));
    // Checked first, so that an empty picture is known to come from the watch list layout and not
    // from some other one.
    QCOMPARE(tile.layout(), IntegrationLayout::watchlist);
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        // Exactly zero is possible because draw() starts from a transparent image; a single faint
        // pixel would fail the test.
        QCOMPARE(inkedPixels(draw(tile, 160, scheme)), 0);
    }
}

// A missing symbol and an empty one differ: without the option a stock heading falls back to AAPL,
// with an empty one it stays empty. Kinds of other services ignore the symbol, so BTC does not
// show up.
void IntegrationTileTest::headingTitle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("title");
    QTest::newRow("stock without symbol") << "stockQuote" << Options() << "AAPL";
    QTest::newRow("stock with symbol") << "stockChart" << Options { { "symbol", "MSFT" } } << "MSFT";
    QTest::newRow("stock with empty symbol") << "stockQuote" << Options { { "symbol", "" } } << "";
    QTest::newRow("other service") << "cryptoQuote" << Options { { "symbol", "BTC" } } << "Crypto";
}

void IntegrationTileTest::headingTitle()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(QString, title);
    DockWidget shown = widget(kind, options);
    // The widget's own title is set in every row and must never appear in the heading.
    shown.title = "My own title";
    QCOMPARE(IntegrationHeading::title(shown, Catalog::find(kind)), title);
}

// Only a missing or empty endpoint brings up the Zoom view. Two blanks count as an endpoint, so
// the text is not trimmed, and the kind is compared with case, which sends "ZoomMeeting" to the
// ordinary tile.
void IntegrationTileTest::familyChoosesTheView_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("view");
    QTest::newRow("zoom without endpoint") << "zoomMeeting" << Options() << "ZoomMeetingTile";
    QTest::newRow("zoom with empty endpoint")
        << "zoomMeeting" << Options { { "endpoint", "" } } << "ZoomMeetingTile";
    QTest::newRow("zoom with endpoint")
        << "zoomMeeting" << Options { { "endpoint", "https://example.org/zoom" } } << "IntegrationTile";
    QTest::newRow("zoom with blank endpoint")
        << "zoomMeeting" << Options { { "endpoint", "  " } } << "IntegrationTile";
    QTest::newRow("other kind") << "analyticsGitHub" << Options() << "IntegrationTile";
    QTest::newRow("kind the catalog lacks") << "ZoomMeeting" << Options() << "IntegrationTile";
}

void IntegrationTileTest::familyChoosesTheView()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(QString, view);
    // The first row creates the store and later rows reuse it. No row refreshes anything, so the
    // store stays without values for these widgets.
    AppStore &store = m_test.store ? *m_test.store : m_test.create();
    const IntegrationFamilyTile tile({ widget(kind, options), &store, store.now(), Catalog::find(kind) });
    // The meta object gives the class of the view actually built, not of the reference it is
    // returned through.
    QCOMPARE(QString(tile.shown().metaObject()->className()), view);
    // Only for ordinary tiles: a store without a value for the widget must lead to the connect
    // layout.
    if (const auto *integration = qobject_cast<const IntegrationTile *>(&tile.shown())) {
        QCOMPARE(integration->layout(), IntegrationLayout::connect);
    }
}

// Uses a store of its own because the loader has to be in place before create(). The loader
// ignores its widget and returns the sample rows, so whatever reaches the tile must have come
// through the store.
void IntegrationTileTest::familyHandsOnTheStoresValue()
{
    TestStore t;
    t.environment.loaders.metric = [](DockWidget) -> QCoro::Task<RemoteValue> { co_return *value("rows"); };
    AppStore &store = t.create();
    const DockWidget shown = widget("stockWatchlist", { { "endpoint", "https://example.org" } });
    store.refresh(shown);
    // The refresh finishes through the event loop, which this check keeps running; the tile is
    // built only afterwards, from the finished value.
    QTRY_VERIFY(!store.remote().value(shown.id).loading);

    const IntegrationFamilyTile tile({ shown, &store, store.now(), Catalog::find(shown.kind) });
    const auto *integration = qobject_cast<const IntegrationTile *>(&tile.shown());
    // Ends the test when the view is of another class, so the lines below do not use a null
    // pointer.
    QVERIFY(integration);
    QCOMPARE(integration->layout(), IntegrationLayout::watchlist);
    // Compared with a freshly built sample, which shows that the rows arrive complete and
    // unchanged, not merely that a watch list was chosen.
    QCOMPARE(integration->value()->rows, value("rows")->rows);
}

QTEST_MAIN(IntegrationTileTest)
#include "IntegrationTileTest.moc"
