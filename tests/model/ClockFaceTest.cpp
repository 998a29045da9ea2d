/*
 * Checks the parts of the clock widgets that can be tested without drawing: which face a kind
 * selects, which time zone an option gives, where hands, marks and pixel dots lie, and how world
 * clock rows are named and labelled. The geometry tests pass a frame size and compare the returned
 * points with values worked out by hand. The zone tests depend on the process's local zone being
 * London, both for the fallback and as the base of the offset labels.
 */
#include "model/faces/ClockFace.h"

#include "model/faces/AnalogDial.h"
#include "model/faces/PixelGlyphs.h"
#include "model/time/WorldClock.h"

#include <QTest>
#include <cmath>
#include <numbers>

// Runs with TZ=Europe/London.
class ClockFaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void faces_data();
    void faces();
    void zones_data();
    void zones();
    void analogHands();
    void analogMarks();
    void pixelBlock_data();
    void pixelBlock();
    void pixelDots();
    void worldClockRows();
    void offsets_data();
    void offsets();
};

// A kind that starts with "analog" selects the analog face whatever follows, while the other
// special faces are given by their names. What fits none of them falls back to digital instead of
// failing.
void ClockFaceTest::faces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ClockFace>("face");
    QTest::newRow("analogMinimal") << "analogMinimal" << ClockFace::analog;
    QTest::newRow("analogClassicLight") << "analogClassicLight" << ClockFace::analog;
    QTest::newRow("any analog prefix") << "analogWhatever" << ClockFace::analog;
    QTest::newRow("ringClock") << "ringClock" << ClockFace::ring;
    QTest::newRow("dateOnly") << "dateOnly" << ClockFace::date;
    QTest::newRow("dayNumber") << "dayNumber" << ClockFace::dayNumber;
    QTest::newRow("overlapClock") << "overlapClock" << ClockFace::overlap;
    QTest::newRow("todayClock") << "todayClock" << ClockFace::today;
    QTest::newRow("worldClockList") << "worldClockList" << ClockFace::worldList;
    QTest::newRow("pixelClock") << "pixelClock" << ClockFace::pixel;
    QTest::newRow("flipClock") << "flipClock" << ClockFace::flip;
    QTest::newRow("timeSeconds") << "timeSeconds" << ClockFace::digital;
    QTest::newRow("worldClockCity") << "worldClockCity" << ClockFace::digital;
    // The comparison is case-sensitive: with a capital A the prefix doesn't match, and the kind
    // falls back to digital.
    QTest::newRow("other case") << "AnalogMinimal" << ClockFace::digital;
}

void ClockFaceTest::faces()
{
    QFETCH(QString, kind);
    QFETCH(ClockFace, face);
    QCOMPARE(ClockFaces::face(kind), face);
    // These three checks don't use the row's data; they simply run again with each row.
    QCOMPARE(ClockFaces::analogIsDark("analogClassicLight"), false);
    QCOMPARE(ClockFaces::analogIsDark("analogMinimal"), true);
    QCOMPARE(ClockFaces::analogIsMinimal("analogClassicDark"), false);
}

void ClockFaceTest::zones_data()
{
    // An optional keeps an option that is absent apart from one that is present but empty; both
    // give the local zone.
    QTest::addColumn<std::optional<QString>>("option");
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("absent") << std::optional<QString>() << QByteArray("Europe/London");
    QTest::newRow("empty") << std::optional<QString>("") << QByteArray("Europe/London");
    QTest::newRow("unknown") << std::optional<QString>("Mars/Olympus") << QByteArray("Europe/London");
    // A name that climbs out of the zone database, or starts at the root as in the next row,
    // counts as unknown and gives the local zone.
    QTest::newRow("path out of the database")
        << std::optional<QString>("../../etc/passwd") << QByteArray("Europe/London");
    QTest::newRow("absolute path") << std::optional<QString>("/etc/localtime") << QByteArray("Europe/London");
    QTest::newRow("named") << std::optional<QString>("Asia/Tokyo") << QByteArray("Asia/Tokyo");
    QTest::newRow("three pieces") << std::optional<QString>("America/Argentina/Buenos_Aires")
                                  << QByteArray("America/Argentina/Buenos_Aires");
}

void ClockFaceTest::zones()
{
    QFETCH(std::optional<QString>, option);
    QFETCH(QByteArray, zone);
    // The ids are compared, since two different zones can share the same offset.
    QCOMPARE(ClockFaces::faceZone(option).id(), zone);
}

void ClockFaceTest::analogHands()
{
    const QSizeF frame(52, 52);
    const AnalogDial::Hands hands = AnalogDial::hands(frame, QTime(15, 30, 0));
    // Points that pass through sine and cosine carry rounding errors, so they are compared by
    // distance and not for equality.
    const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-9; };

    QCOMPARE(hands.hour.p1(), QPointF(26, 26));
    // The hour hand moves on with the minutes: 15:30 is 3.5 hours past twelve, at 30 degrees an
    // hour, so 105 degrees. Screen y grows downwards, which is why the cosine is subtracted.
    const double hourAngle = 3.5 * std::numbers::pi / 6;
    QVERIFY(
        near(hands.hour.p2(), QPointF(26 + 12.48 * std::sin(hourAngle), 26 - 12.48 * std::cos(hourAngle))));
    // Minute 30 points straight down, so its length is added to y; second 0 points straight up, so
    // its length is subtracted.
    QVERIFY(near(hands.minute.p2(), QPointF(26, 26 + 19.76)));
    QVERIFY(near(hands.second.p2(), QPointF(26, 26 - 21.32)));
    QVERIFY(std::abs(hands.hour.length() - 12.48) < 1e-9);

    // Radii come from the half width on a frame that is not square.
    const AnalogDial::Hands wide = AnalogDial::hands(QSizeF(80, 40), QTime(3, 0, 15));
    // The half width is 40, so the hour hand reaches x = 40 + 19.2 = 59.2; the half height of 20
    // would give only 49.6. The hand lies exactly level, so the 15 seconds don't move it.
    QVERIFY(near(wide.hour.p2(), QPointF(40 + 0.48 * 40, 20)));
    QVERIFY(near(wide.second.p2(), QPointF(40 + 0.82 * 40, 20)));
}

void ClockFaceTest::analogMarks()
{
    // The second argument asks for the minimal dial. Without it there is a mark for each minute,
    // starting at twelve and going on to minute 1.
    const QList<AnalogDial::Mark> all = AnalogDial::marks(QSizeF(52, 52), false);
    QCOMPARE(all.size(), 60);
    // The hour mark runs inwards from radius 23 to 19 around the centre (26, 26), so it is 4 long;
    // the minute mark checked below is 1 long.
    QCOMPARE(all.first().line.p1(), QPointF(26, 26 - 23));
    QCOMPARE(all.first().line.p2(), QPointF(26, 26 - 19));
    QVERIFY(all.first().hour);
    QVERIFY(!all.at(1).hour);
    QVERIFY(std::abs(all.at(1).line.length() - 1) < 1e-9);

    // The minimal dial keeps 12 marks, one for each hour.
    const QList<AnalogDial::Mark> minimal = AnalogDial::marks(QSizeF(52, 52), true);
    QCOMPARE(minimal.size(), 12);
}

// A digit is 3 columns wide, a colon 1, with 1 empty column between characters: "12:34" takes 4 *
// 3 + 1 + 4 = 17. The cell is the smaller of width / columns and height / 5, and the block is
// centred in the frame.
void ClockFaceTest::pixelBlock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("frame");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("cell");
    QTest::addColumn<QPointF>("origin");
    // The height decides: 28 / 5 = 5.6, against 124 / 17, about 7.3. The block is 95.2 wide, which
    // leaves (124 - 95.2) / 2 = 14.4 on the left.
    QTest::newRow("12:34 on a dock") << "12:34" << QSizeF(124, 28) << 17 << 5.6 << QPointF(14.4, 0);
    // The width decides: 34 / 17 = 2. The block is 10 high, which leaves (28 - 10) / 2 = 9 above
    // it.
    QTest::newRow("narrow frame") << "12:34" << QSizeF(34, 28) << 17 << 2.0 << QPointF(0, 9);
    QTest::newRow("letter as a digit") << "A" << QSizeF(30, 10) << 3 << 2.0 << QPointF(12, 0);
    // With no columns the width can't be divided among them, so the cell and the origin are
    // expected to be zero.
    QTest::newRow("empty") << "" << QSizeF(124, 28) << 0 << 0.0 << QPointF(0, 0);
}

void ClockFaceTest::pixelBlock()
{
    QFETCH(QString, text);
    QFETCH(QSizeF, frame);
    QFETCH(int, columns);
    QFETCH(double, cell);
    QFETCH(QPointF, origin);
    const PixelGlyphs::Layout layout = PixelGlyphs::layout(text, frame);
    QCOMPARE(layout.columns, columns);
    QVERIFY(std::abs(layout.cell - cell) < 1e-9);
    QVERIFY(QLineF(layout.origin, origin).length() < 1e-9);
}

void ClockFaceTest::pixelDots()
{
    const QList<QRectF> dots = PixelGlyphs::dots("1", QSizeF(20, 10));
    // "1" lights 1 + 2 + 1 + 1 + 3 dots; each 1 point smaller than its 2-point pitch.
    QCOMPARE(dots.size(), 8);
    // The cell is 10 / 5 = 2 and the block 6 wide, so it starts at x = 7. The top dot of "1" is in
    // the middle column, at 7 + 2 = 9.
    QCOMPARE(dots.first(), QRectF(9, 0, 1, 1));
    // A letter isn't left blank: it draws a glyph of 12 dots.
    QCOMPARE(PixelGlyphs::dots("x", QSizeF(30, 10)).size(), 12);
    QVERIFY(PixelGlyphs::dots("", QSizeF(30, 10)).isEmpty());
}

void ClockFaceTest::worldClockRows()
{
    // Takes a comma-separated list of zones through both steps, entries() and then placeName(),
    // and returns the names in row order.
    const auto places = [](const QString &zones) {
        QStringList result;
        for (const WorldClock::Entry &entry : WorldClock::entries(zones)) {
            result.append(WorldClock::placeName(entry.zone));
        }
        return result;
    };
    QCOMPARE(places(QString(WorldClock::defaultZones)), (QStringList { "New York", "London", "Tokyo" }));
    // The blank after a comma is trimmed, the empty piece between two commas gives no row, and
    // neither does the fourth name, UTC. The underscore in Los_Angeles becomes a space.
    QCOMPARE(places("Asia/Tokyo, Europe/Paris,,America/Los_Angeles,UTC"),
             (QStringList { "Tokyo", "Paris", "Los Angeles" }));
    // With three pieces the last one is the place; the region in the middle is dropped.
    QCOMPARE(places("America/Argentina/Buenos_Aires"), QStringList { "Buenos Aires" });
    // Both pieces fall back to the local zone, London: the first is an unknown name and the second
    // only blanks. A piece of blanks therefore gives a row, where a truly empty one doesn't.
    QCOMPARE(places("\tNowhere/Place ,  "), (QStringList { "London", "London" }));
    QVERIFY(places("").isEmpty());
    // Unlike placeName(), this label keeps the underscore.
    QCOMPARE(ClockFaces::defaultZoneLabel("America/New_York"), QString("New_York"));
    QCOMPARE(ClockFaces::defaultZoneLabel("UTC"), QString("UTC"));
    QCOMPARE(ClockFaces::defaultZoneLabel(""), QString("Local"));
    // Empty pieces are not pieces: a trailing or lone separator names nothing of its own.
    QCOMPARE(ClockFaces::defaultZoneLabel("Etc/"), QString("Etc"));
    QCOMPARE(ClockFaces::defaultZoneLabel("/"), QString("Local"));
}

// A label is the difference from the local zone in hours, with halves and quarters as decimals:
// Kathmandu is 5 hours 45 minutes ahead, so "+5.75". No difference is shown as "=".
void ClockFaceTest::offsets_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("label");
    QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << "+5.5";
    QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << "+5.75";
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << "+9";
    QTest::newRow("New York") << QByteArray("America/New_York") << "-5";
    QTest::newRow("London") << QByteArray("Europe/London") << "=";
}

void ClockFaceTest::offsets()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, label);
    // In January London is on UTC, so the labels equal the zones' own offsets. With a July date
    // London would be an hour ahead, and Tokyo would come out as "+8".
    const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    QCOMPARE(WorldClock::offsetLabel(WorldClock::offsetHours(QTimeZone(zone), winter)), label);
}

// The geometry types used here belong to Qt Core, so the tests need no GUI application.
QTEST_GUILESS_MAIN(ClockFaceTest)
#include "ClockFaceTest.moc"
