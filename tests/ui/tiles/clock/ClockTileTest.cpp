/*
 * Checks clock tiles in three ways: by the strings they report, by the pixels they paint, and by
 * the text marks a recorder catches while they paint. Most tests build a tile from one fixed UTC
 * instant and a store shared by the whole class, so the expected texts and hands never depend on
 * when the tests run. Tests that need weather or calendar data make a store of their own, because
 * its environment has to be filled in before the store is created. Analog dials are compared
 * picture against picture, with a small tolerance per channel. The last test draws tiles of many
 * kinds at successive minutes and counts the date formatters built.
 */
#include "ui/tiles/clock/ClockTile.h"

#include "model/catalog/Catalog.h"
#include "model/configuration/WidgetOption.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/DockMetrics.h"
#include "model/time/DateFormatterCache.h"
#include "model/time/WorldClock.h"
#include "support/LocalZone.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/tiles/calendar/FixtureCalendar.h"
#include "ui/tiles/clock/AnalogClock.h"
#include "ui/tiles/host/TileDispatch.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/host/WidgetTileContent.h"
#include "ui/tiles/weather/WeatherFixture.h"

#include <QPainter>
#include <QTest>
#include <QThread>

namespace {

using Options = QMap<QString, QString>;

// Friday 11 December 2026, 21:05:07 in London (UTC in winter).
const QDateTime evening(QDate(2026, 12, 11), QTime(21, 5, 7), Qt::UTC);

// Gives each call a widget with a new id, so two tiles of one kind are still different widgets.
// The store goes in by address and has to outlive the tile made from the context.
WidgetContext context(AppStore &store, const QString &kind, const Options &options, const QDateTime &date)
{
    return { DockWidget { QUuid::createUuid(), kind, {}, options }, &store, date, Catalog::find(kind) };
}

QImage draw(const TileView &view, double width, ColorScheme scheme = ColorScheme::dark)
{
    // One pixel a point, so columns in the picture can be compared directly with tile widths in
    // points.
    QImage image(int(width), int(DockMetrics::tileHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The frame is inset on the left and right only; it takes the full tile height.
    view.paint(painter,
               QRectF(DockMetrics::tileInset, 0, width - 2 * DockMetrics::tileInset, DockMetrics::tileHeight),
               scheme);
    return image;
}

// An analog clock of `side` points at whole points in a transparent picture of `scale` pixels a
// point. On the interface thread its face comes from the pixmap cache; elsewhere it is drawn.
QImage dial(const AnalogClock &clock, double side, double scale, ColorScheme scheme)
{
    // Four points of margin on every side keep strokes that reach past the dial inside the
    // picture. A side of 52 at scale 2 gives (52 + 8) * 2 = 120 pixels each way.
    QImage image((QSizeF(side + 8, side + 8) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in points, so the same rectangle serves every scale.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing);
    clock.paint(painter, QRectF(4, 4, side, side), scheme);
    return image;
}

// The pixels of two pictures of one size whose channels differ by more than antialiasing does
// from one place to another.
int differingPixels(const QImage &left, const QImage &right)
{
    int count = 0;
    // The bounds come from the left picture alone, so both must have the same size before they get
    // here.
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb a = left.pixel(x, y);
            const QRgb b = right.pixel(x, y);
            // A pixel counts once, however many of its channels differ. A difference of exactly 8
            // still passes; 9 does not.
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8
                || std::abs(qBlue(a) - qBlue(b)) > 8 || std::abs(qAlpha(a) - qAlpha(b)) > 8) {
                ++count;
            }
        }
    }
    return count;
}

// The columns and rows that hold any drawn pixel.
QRect inked(const QImage &image)
{
    // Starts as a null rectangle, which uniting leaves out of account. A picture with nothing
    // drawn therefore returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

// Runs in en_US with TZ=Europe/London.
class ClockTileTest : public QObject
{
    Q_OBJECT

    TestStore m_test;
    // Set once in initTestCase and shared by the tests that need no loaders; m_test, declared
    // before it, holds what it points into.
    AppStore *m_store = nullptr;

private Q_SLOTS:
    // Qt Test runs this before every other slot, so m_store is set by the time the tests use it. A
    // slot ending in _data supplies the rows for the slot of the same name without that ending.
    void initTestCase();
    void texts_data();
    void texts();
    void todayClockShowsTheReading();
    void facesDrawInTheirFrames();
    void worldListShowsWholeOffsets_data();
    void worldListShowsWholeOffsets();
    void overlapDigitsAlternateAndShowThrough_data();
    void overlapDigitsAlternateAndShowThrough();
    void analogClockShowsThisComputersTime_data();
    void analogClockShowsThisComputersTime();
    void analogClockCrossesOffsetChanges_data();
    void analogClockCrossesOffsetChanges();
    void keptFaceDrawsAsTheDrawnOne_data();
    void keptFaceDrawsAsTheDrawnOne();
    void formattersAreReusedAcrossMinutes_data();
    void formattersAreReusedAcrossMinutes();
};

void ClockTileTest::initTestCase()
{
    // The expected texts are in US English, such as "9:05 PM" and "Fri, Dec 11", so the default
    // locale is fixed rather than taken from the computer.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Comes after the locale is set, so that no formatter kept from before the change is used by
    // the tests.
    DateFormatterCache::shared().clear();
    m_store = &m_test.create();
}

void ClockTileTest::texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QStringList>("texts");
    // A morning hour of one digit shows whether a face pads it: 24-hour faces give "09:05", which
    // an evening time could not tell apart.
    const QDateTime morning(QDate(2026, 12, 11), QTime(9, 5, 7), Qt::UTC);
    const QDateTime firstOfMonth(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

    QTest::newRow("time only") << "timeOnly" << Options() << evening << QStringList { "9:05 PM" };
    QTest::newRow("digital with date")
        << "digitalClock" << Options() << evening << QStringList { "9:05 PM", "Fri, Dec 11" };
    QTest::newRow("seconds, 24 hours") << "timeSeconds" << Options() << morning << QStringList { "09:05:07" };
    // Tokyo is nine hours ahead: 21:05 plus 9 hours is 30:05, which is 6:05 the next morning, so
    // the date line has to move to Saturday as well.
    QTest::newRow("Tokyo moves time and date") << "digitalClock" << Options { { "timezone", "Asia/Tokyo" } }
                                               << evening << QStringList { "6:05 AM", "Sat, Dec 12" };
    // A zone id that cannot be found falls back to local time, which is London here, instead of
    // leaving the tile blank.
    QTest::newRow("unknown zone is local") << "digitalClock" << Options { { "timezone", "Nowhere/Zone" } }
                                           << evening << QStringList { "9:05 PM", "Fri, Dec 11" };
    QTest::newRow("empty zone is local")
        << "timeOnly" << Options { { "timezone", "" } } << evening << QStringList { "9:05 PM" };
    // The time follows the tile's own zone but the label does not: without a zoneLabel option it
    // names the computer's zone, so Tokyo's time stands above "London".
    QTest::newRow("city label from the system zone")
        << "worldClockCity" << Options { { "timezone", "Asia/Tokyo" } } << evening
        << QStringList { "6:05 AM", "London" };
    QTest::newRow("empty city label")
        << "worldClockCity" << Options { { "zoneLabel", "" } } << evening << QStringList { "9:05 PM", "" };
    QTest::newRow("ring") << "ringClock" << Options() << evening << QStringList { "9:05" };
    // Five and a half hours ahead: 21:05 becomes 2:35 the next day. The ring shows a 12-hour time
    // without AM or PM.
    QTest::newRow("ring in Kolkata") << "ringClock" << Options { { "timezone", "Asia/Kolkata" } } << evening
                                     << QStringList { "2:35" };
    QTest::newRow("date line") << "dateOnly" << Options() << evening << QStringList { "Fri, Dec 11" };
    // The first of the month shows that a day below ten is written without a leading zero.
    QTest::newRow("day number") << "dayNumber" << Options() << firstOfMonth << QStringList { "TUE", "1" };
    QTest::newRow("today without a city")
        << "todayClock" << Options() << evening
        << QStringList { "Friday, Dec 11", "9:05 PM", "Choose weather city" };
    QTest::newRow("today with a city, nothing read")
        << "todayClock" << Options { { "city", "Oslo" } } << evening
        << QStringList { "Friday, Dec 11", "9:05 PM", "Weather unavailable" };
    // Asking for the current location does not stand in for a city: with none set, the tile still
    // asks for one.
    QTest::newRow("today at the current location")
        << "todayClock" << Options { { "weatherLocation", "current" } } << evening
        << QStringList { "Friday, Dec 11", "9:05 PM", "Choose weather city" };
    QTest::newRow("flip") << "flipClock" << Options() << morning << QStringList { "09:05" };
    QTest::newRow("pixel") << "pixelClock" << Options() << evening << QStringList { "21:05" };
}

void ClockTileTest::texts()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(QDateTime, date);
    QFETCH(QStringList, texts);
    const ClockTile tile(context(*m_store, kind, options, date));
    // Compares the whole list, so the order and number of the texts matter as well as their
    // wording.
    QCOMPARE(tile.texts(), texts);
}

void ClockTileTest::todayClockShowsTheReading()
{
    TestStore test;
    // The loader has to be in the environment before create(), which makes the store from it.
    test.environment.loaders.weather = WeatherFixture::loader();
    AppStore &store = test.create();
    store.add("todayClock");
    const DockWidget widget = WeatherFixture::prepare(store, store.widgets().last());
    const ClockTile tile({ widget, &store, evening, Catalog::find(widget.kind) });
    // The reading arrives from the store's fetch, after this event.
    const QString value = *WeatherFixture::reading("Oslo", store.config().weatherUsesFahrenheit()).value;
    // Runs the event loop and asks for the texts again until they match or time runs out. The tile
    // is not rebuilt, so it has to look the reading up in the store on each call. The weather line
    // is the last text.
    QTRY_COMPARE(tile.texts().last(), value + QString(" · Partly cloudy"));
}

void ClockTileTest::facesDrawInTheirFrames()
{
    // The analog dial fills a 52-point square in the middle of the tile.
    const ClockTile analog(context(*m_store, "analogClassicLight", {}, evening));
    // At 140 points wide the dial spans 44 to 96, and its stroke widens that to 43.5 to 96.5. This
    // touches columns 43 to 96, which is 54 pixels, the upper limit below.
    const QRect dial = inked(draw(analog, 140));
    // The outline's stroke reaches half a point beyond the dial.
    QVERIFY2(dial.width() >= 52 && dial.width() <= 54, qPrintable(QString::number(dial.width())));
    // right() is the last inked column, not the one after it, so left + right + 1 is twice the
    // centre: 43 + 96 + 1 = 140. A difference of 1 allows the dial to sit half a pixel off.
    QVERIFY(std::abs(dial.left() + dial.right() + 1 - 140) <= 1);

    // The flip cards and the pixel dots stay inside the tile's inset frame.
    for (const char *name :
         { "flipClock", "pixelClock", "worldClockList", "overlapClock", "todayClock" }) {
        const QString kind = QLatin1String(name);
        const ClockTile tile(context(*m_store, kind, {}, evening));
        const QRect box = inked(draw(tile, Catalog::find(kind).width));
        QVERIFY2(!box.isEmpty(), qPrintable(kind));
        // For a tile 144 points wide the last column allowed is 135, leaving columns 136 to 143
        // clear on the right as 0 to 7 are on the left.
        QVERIFY2(box.left() >= 8 && box.right() < Catalog::find(kind).width - 8, qPrintable(kind));
    }
}

void ClockTileTest::worldListShowsWholeOffsets_data()
{
    QTest::addColumn<QString>("zones");
    // In December these are 5.5 hours ahead of UTC, 3.5 behind and level with it, so a sign, a
    // fraction and a plain zero offset are all drawn.
    QTest::newRow("half hours") << "Asia/Kolkata,America/St_Johns,Europe/London";
    // Quarter hours need two decimal places. Chatham is on summer time in December, at 13.75 hours
    // ahead, which makes it the longest of these labels.
    QTest::newRow("quarter hours") << "Asia/Kathmandu,Australia/Eucla,Pacific/Chatham";
    QTest::newRow("whole hours") << "America/New_York,Europe/London,Asia/Tokyo";
}

// Each row's offset is drawn whole, however many places it takes, and the rows stay in the tile.
void ClockTileTest::worldListShowsWholeOffsets()
{
    QFETCH(QString, zones);
    const ClockTile tile(
        context(*m_store, "worldClockList", { { QString(WidgetOption::zones), zones } }, evening));
    const double width = Catalog::find("worldClockList").width;
    // Records the texts and where they land instead of pixels, so a label that is cut short or
    // shifted can be found by its text.
    PaintRecorder recorder(QSize(static_cast<int>(width), int(DockMetrics::tileHeight)));
    QPainter painter(&recorder);
    tile.paint(painter,
               QRectF(DockMetrics::tileInset, 0, width - 2 * DockMetrics::tileInset, DockMetrics::tileHeight),
               ColorScheme::dark);
    painter.end();
    // The expected labels come from the same WorldClock functions and the same instant, so this
    // checks what is drawn, not the offset arithmetic.
    for (const WorldClock::Entry &entry : WorldClock::entries(zones)) {
        const QString label = WorldClock::offsetLabel(WorldClock::offsetHours(entry.zone, evening));
        QVERIFY2(recorder.texts().contains(label), qPrintable(recorder.texts().join(u" | ")));
    }
    for (const PaintRecorder::Mark &mark : recorder.marks()) {
        // Half a point of slack allows for rounding in the measured text.
        QVERIFY2(mark.rect.right() <= width - DockMetrics::tileInset + 0.5, qPrintable(mark.text));
    }
}

void ClockTileTest::overlapDigitsAlternateAndShowThrough_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

// Cyan and the primary colour take turns, character by character, and each lets its neighbour
// show through where they overlap, in either scheme.
void ClockTileTest::overlapDigitsAlternateAndShowThrough()
{
    QFETCH(ColorScheme, scheme);
    const ClockTile tile(context(*m_store, "overlapClock", { { "timezone", "UTC" } }, evening));
    const double width = Catalog::find("overlapClock").width;
    PaintRecorder recorder(QSize(static_cast<int>(width), int(DockMetrics::tileHeight)));
    QPainter painter(&recorder);
    tile.paint(painter, QRectF(0, 0, width, DockMetrics::tileHeight), scheme);
    painter.end();
    const QList<PaintRecorder::Mark> characters = recorder.marks();
    // One mark for each character of a time such as 21:05. A mismatch ends the test here, before
    // the indexing below relies on there being at least two.
    QCOMPARE(characters.size(), 5);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QColor color = characters[i].color;
        QVERIFY2(std::abs(color.alphaF() - 0.8) < 0.01, qPrintable(characters[i].text));
        // Characters 0, 2 and 4 must share one colour and 1 and 3 the other. rgb() leaves out the
        // opacity, which is checked separately above.
        QCOMPARE(color.rgb(), characters[i % 2].color.rgb());
    }
    // Without this, a face drawn in a single colour would pass the loop.
    QVERIFY(characters[0].color.rgb() != characters[1].color.rgb());
}

// The face is kept per size, pixel scale, scheme and style: each row must get its own, never
// the one an earlier row left in the cache.
void ClockTileTest::keptFaceDrawsAsTheDrawnOne_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("minimal");
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("scale");
    QTest::addColumn<ColorScheme>("scheme");
    // From here each row changes one property of the row before it, so a cache key lacking that
    // property would hand back the earlier face. If size were missing, "larger" would get the
    // 52-point face.
    QTest::newRow("light") << false << false << 52.0 << 1.0 << ColorScheme::light;
    QTest::newRow("dark, same size") << true << false << 52.0 << 1.0 << ColorScheme::light;
    QTest::newRow("dark without minute marks") << true << true << 52.0 << 1.0 << ColorScheme::light;
    QTest::newRow("larger") << true << true << 60.0 << 1.0 << ColorScheme::light;
    QTest::newRow("twice the pixels") << true << true << 60.0 << 2.0 << ColorScheme::light;
    QTest::newRow("dark scheme") << true << true << 60.0 << 2.0 << ColorScheme::dark;
    // Returns to the first row's values after all the others, when that row's face may still be in
    // the cache among them.
    QTest::newRow("light again") << false << false << 52.0 << 1.0 << ColorScheme::light;
}

void ClockTileTest::keptFaceDrawsAsTheDrawnOne()
{
    QFETCH(bool, dark);
    QFETCH(bool, minimal);
    QFETCH(double, side);
    QFETCH(double, scale);
    QFETCH(ColorScheme, scheme);
    const AnalogClock clock(evening, dark, minimal, QTimeZone("Europe/London"));
    // Twice: once filling the cache, once taking from it.
    const QImage first = dial(clock, side, scale, scheme);
    const QImage kept = dial(clock, side, scale, scheme);

    QImage drawn;
    std::unique_ptr<QThread> elsewhere(QThread::create([&] { drawn = dial(clock, side, scale, scheme); }));
    elsewhere->start();
    // The thread writes `drawn` and this one reads it only after the wait succeeds, so no lock is
    // needed.
    QVERIFY(elsewhere->wait(20000));

    // differingPixels takes its bounds from one picture, so the sizes are settled first.
    QCOMPARE(kept.size(), drawn.size());
    QCOMPARE(differingPixels(first, drawn), 0);
    QCOMPARE(differingPixels(kept, drawn), 0);
}

void ClockTileTest::analogClockShowsThisComputersTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("ahead of UTC") << QByteArray("Asia/Tokyo");
    QTest::newRow("behind UTC") << QByteArray("America/New_York");
}

// A dial without a zone of its own shows the time of this computer's zone.
void ClockTileTest::analogClockShowsThisComputersTime()
{
    QFETCH(QByteArray, zone);
    // Stays in scope until the last dial is painted, so the dial without a zone is drawn while
    // this is the computer's zone.
    const LocalZone localZone(zone);
    const QImage local = dial(AnalogClock(evening, false, false, std::nullopt), 52, 1, ColorScheme::light);
    const QImage there = dial(AnalogClock(evening, false, false, QTimeZone(zone)), 52, 1, ColorScheme::light);
    const QImage utc = dial(AnalogClock(evening, false, false, QTimeZone::utc()), 52, 1, ColorScheme::light);
    QCOMPARE(differingPixels(local, there), 0);
    // Shows that the match above means something: at 21:05 UTC it is 6:05 in Tokyo and 16:05 in
    // New York, so the hour hand must stand elsewhere than on the UTC dial.
    QVERIFY(differingPixels(local, utc) > 0);
}

using SecondsAhead = QList<QPair<QDateTime, int>>;

// Each row pairs UTC instants with the seconds local time is ahead of UTC at that instant. They
// are listed in ascending order on both sides of a change. In the last row the offset changes at
// second 30, so an offset remembered for a whole minute would leave 00:00:30 an hour behind.
void ClockTileTest::analogClockCrossesOffsetChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<SecondsAhead>("seconds");

    const auto at = [](int month, int day, int hour, int minute, int second) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::UTC);
    };
    // London's clocks go forward at 01:00 UTC, so the dial moves from 0:59:59 straight to 2:00:00.
    QTest::newRow("summer time starts") << QByteArray("Europe/London")
                                        << SecondsAhead { { at(3, 29, 0, 59, 58), 0 },
                                                          { at(3, 29, 0, 59, 59), 0 },
                                                          { at(3, 29, 1, 0, 0), 3600 },
                                                          { at(3, 29, 1, 0, 1), 3600 } };
    // Going back, 1:59:59 is followed by 1:00:00: UTC moves on while local time repeats an hour.
    QTest::newRow("summer time ends") << QByteArray("Europe/London")
                                      << SecondsAhead { { at(10, 25, 0, 59, 59), 3600 },
                                                        { at(10, 25, 1, 0, 0), 0 },
                                                        { at(10, 25, 1, 0, 1), 0 } };
    // A zone of our own whose summer time starts half a minute into a minute.
    QTest::newRow("change within a minute") << QByteArray("HLS0HLD,M3.5.0/0:00:30,M10.5.0/1")
                                            << SecondsAhead { { at(3, 29, 0, 0, 28), 0 },
                                                              { at(3, 29, 0, 0, 29), 0 },
                                                              { at(3, 29, 0, 0, 30), 3600 },
                                                              { at(3, 29, 0, 0, 31), 3600 },
                                                              { at(3, 29, 0, 1, 0), 3600 } };
}

// A dial without a zone of its own, ticking second by second across a change of this computer's
// offset, shows the local time of every second.
void ClockTileTest::analogClockCrossesOffsetChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(SecondsAhead, seconds);
    const LocalZone localZone(zone);
    // The instants are drawn in order in one process, so anything the clock keeps from one second
    // is still there for the next and shows up if it is out of date.
    for (const auto &[instant, ahead] : std::as_const(seconds)) {
        const QImage local
            = dial(AnalogClock(instant, false, false, std::nullopt), 52, 2, ColorScheme::light);
        // A fixed offset has no rules for summer time, so the expected dial does not depend on how
        // the zone's change is worked out.
        const QImage there
            = dial(AnalogClock(instant, false, false, QTimeZone(ahead)), 52, 2, ColorScheme::light);
        QVERIFY2(differingPixels(local, there) == 0, qPrintable(instant.toString(Qt::ISODate)));
    }
}

void ClockTileTest::formattersAreReusedAcrossMinutes_data()
{
    QTest::addColumn<QString>("kind");
    // Weather and calendar kinds are included too, since their dates and times also go through
    // formatters.
    for (const char *name :
         { "digitalClock",      "timeOnly",        "timeSeconds",       "worldClockCity",
           "ringClock",         "dateOnly",        "dayNumber",         "todayClock",
           "flipClock",         "pixelClock",      "overlapClock",      "worldClockList",
           "analogClassicDark", "weatherForecast", "weatherCurrent",    "calendarWeek",
           "calendarDayAgenda", "todayOverview",   "calendarNextEvent", "calendarMeetingDetail" }) {
        const QString kind = QLatin1String(name);
        QTest::newRow(qPrintable(kind)) << kind;
    }
}

void ClockTileTest::formattersAreReusedAcrossMinutes()
{
    QFETCH(QString, kind);
    TestStore test;
    FixtureCalendar calendar(evening);
    // Calendar and weather loader are both set before create(), so that tiles of those kinds have
    // something to format.
    test.environment.calendar = &calendar;
    test.environment.loaders.weather = WeatherFixture::loader();
    AppStore &store = test.create();
    store.setFrozenDate(evening);
    store.loadCalendar();
    store.add(kind);
    const DockWidget widget = WeatherFixture::prepare(store, store.widgets().last());

    ProbeCounters::setEnabled(true);
    const auto drawAt = [&](const QDateTime &date) {
        // New content for every drawing, so a formatter can only be reused if it is kept outside
        // the tile.
        WidgetTileContent content(widget, store, date);
        content.resize(int(Catalog::find(kind).width), int(DockMetrics::tileHeight));
        QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
        content.render(&image);
    };
    // The first drawing may build whatever formatters it needs. The reset that follows leaves only
    // later drawings in the count.
    drawAt(evening);
    ProbeCounters::shared().reset();
    for (int minute = 1; minute <= 3; ++minute) {
        // Draws 21:06:07, 21:07:07 and 21:08:07: the text changes, but the patterns, locale and
        // zone stay the same, so no new formatter is called for.
        drawAt(evening.addSecs(60 * minute));
    }
    QCOMPARE(ProbeCounters::shared().snapshot().value("dateFormatterBuild"), 0);
}

// Supplies main() with the application object that fonts and pixmaps need. The moc file is
// included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(ClockTileTest)
#include "ClockTileTest.moc"
