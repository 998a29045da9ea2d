/*
 * Checks two calculations against tables: which displays a choice selects, and how a rectangle is
 * fitted into bounds. Qt Test runs a _data method first and then its partner once for each row,
 * which fetches the columns by name and makes a single call. Column names and types must agree
 * between the two, as a mismatch shows only at run time. No state passes from row to row.
 */
#include "model/dock/DesktopMath.h"

#include "support/MetaTypes.h"

#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

class DesktopMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectsDisplays_data();
    void selectsDisplays();
    void clampsIntoBounds_data();
    void clampsIntoBounds();
};

void DesktopMathTest::selectsDisplays_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("connected");
    QTest::addColumn<QStringList>("attached");
    QTest::addColumn<std::optional<QString>>("fallback");
    QTest::addColumn<QStringList>("expected");

    const std::optional<QString> none;
    // MAIN is in no connected list below, so a result of MAIN can only have come from the
    // fallback.
    const std::optional<QString> main = u"MAIN"_s;

    QTest::newRow("all keeps connected order")
        << u"all"_s << QStringList { u"B"_s, u"A"_s } << QStringList { u"A"_s } << main
        << QStringList { u"B"_s, u"A"_s };
    QTest::newRow("all without displays")
        << u"all"_s << QStringList {} << QStringList {} << none << QStringList {};

    // The answer is the first entry of the attached list that is connected. A is away, so B is
    // taken; C is connected but was never attached.
    QTest::newRow("attached, only second connected")
        << u"attached"_s << QStringList { u"B"_s, u"C"_s } << QStringList { u"A"_s, u"B"_s } << main
        << QStringList { u"B"_s };
    // Both are connected, B first, but the attached list starts with A, and its order decides.
    QTest::newRow("attached prefers remembered order")
        << u"attached"_s << QStringList { u"B"_s, u"A"_s } << QStringList { u"A"_s, u"B"_s } << main
        << QStringList { u"A"_s };
    QTest::newRow("attached, none connected ignores fallback")
        << u"attached"_s << QStringList { u"C"_s } << QStringList { u"A"_s, u"B"_s } << main
        << QStringList {};
    QTest::newRow("attached, nothing remembered")
        << u"attached"_s << QStringList { u"A"_s } << QStringList {} << main << QStringList {};

    QTest::newRow("connected identifier")
        << u"B"_s << QStringList { u"A"_s, u"B"_s } << QStringList {} << main << QStringList { u"B"_s };
    // The fallback is returned as it is, without asking whether it is connected: MAIN comes back
    // although only A and B are there.
    QTest::newRow("disconnected identifier takes unconnected fallback")
        << u"X"_s << QStringList { u"A"_s, u"B"_s } << QStringList {} << main << QStringList { u"MAIN"_s };
    // With no fallback either, the first connected display stands in: B here, by list order and
    // not by name.
    QTest::newRow("disconnected identifier without fallback")
        << u"X"_s << QStringList { u"B"_s, u"A"_s } << QStringList {} << none << QStringList { u"B"_s };
    QTest::newRow("disconnected identifier, nothing connected")
        << u"X"_s << QStringList {} << QStringList {} << none << QStringList {};
    QTest::newRow("identifiers compare exactly")
        << u"b"_s << QStringList { u"A"_s, u"B"_s } << QStringList {} << none << QStringList { u"A"_s };

    // "main" takes the same steps as a disconnected identifier: the fallback, then the first
    // connected display.
    QTest::newRow("main takes fallback")
        << u"main"_s << QStringList { u"A"_s, u"B"_s } << QStringList {} << main << QStringList { u"MAIN"_s };
    QTest::newRow("main without fallback")
        << u"main"_s << QStringList { u"A"_s, u"B"_s } << QStringList {} << none << QStringList { u"A"_s };
}

void DesktopMathTest::selectsDisplays()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, connected);
    QFETCH(QStringList, attached);
    QFETCH(std::optional<QString>, fallback);
    QFETCH(QStringList, expected);

    QCOMPARE(DesktopMath::selectedDisplays(choice, connected, attached, fallback), expected);
}

void DesktopMathTest::clampsIntoBounds_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QRectF>("expected");

    const QRectF bounds(0, 0, 100, 100);

    QTest::newRow("inside unchanged") << QRectF(10, 20, 30, 40) << bounds << QRectF(10, 20, 30, 40);
    QTest::newRow("filling the bounds unchanged") << bounds << bounds << bounds;
    // A side is raised to at least 1, so an empty rectangle still comes out with an area.
    QTest::newRow("zero width becomes 1") << QRectF(10, 20, 0, 40) << bounds << QRectF(10, 20, 1, 40);
    QTest::newRow("zero height becomes 1") << QRectF(10, 20, 30, 0) << bounds << QRectF(10, 20, 30, 1);
    // The width is cut from 300 to 200 first; that fits only at x = 50, the left edge of the
    // bounds.
    QTest::newRow("wider than bounds is cut at the left edge")
        << QRectF(10, 20, 300, 40) << QRectF(50, 0, 200, 100) << QRectF(50, 20, 200, 40);
    QTest::newRow("higher than bounds is cut at the top edge")
        << QRectF(10, -30, 30, 500) << QRectF(0, 25, 100, 100) << QRectF(10, 25, 30, 100);
    // 90 + 30 reaches 120, which is 20 past the edge at 100, so x drops to 70 and the width is
    // kept.
    QTest::newRow("right edge out by 20 moves left")
        << QRectF(90, 20, 30, 40) << bounds << QRectF(70, 20, 30, 40);
    QTest::newRow("bottom edge out moves up") << QRectF(10, 80, 30, 40) << bounds << QRectF(10, 60, 30, 40);
    QTest::newRow("left of bounds moves right") << QRectF(-15, 20, 30, 40) << bounds << QRectF(0, 20, 30, 40);
    QTest::newRow("out on two sides") << QRectF(-15, 95, 30, 40) << bounds << QRectF(0, 60, 30, 40);
    QTest::newRow("bounds not at the origin")
        << QRectF(0, 0, 30, 40) << QRectF(200, 300, 100, 100) << QRectF(200, 300, 30, 40);
    // A width of -20 from x = 50 covers 30 to 50, so the corner becomes 30; y is 60 - 30 = 30 in
    // the same way.
    QTest::newRow("negative size counts by its absolute value")
        << QRectF(50, 60, -20, -30) << bounds << QRectF(30, 30, 20, 30);
    // Turned round, these bounds cover 0 to 100 both ways, so the result is the same as for the
    // ordinary bounds above.
    QTest::newRow("negative bounds size")
        << QRectF(90, 20, 30, 40) << QRectF(100, 100, -100, -100) << QRectF(70, 20, 30, 40);
    // The bounds win over the minimum of 1: the width ends at 0.5, and x = 5 is the only place
    // where it fits.
    QTest::newRow("bounds narrower than 1")
        << QRectF(10, 20, 0, 40) << QRectF(5, 0, 0.5, 100) << QRectF(5, 20, 0.5, 40);
}

void DesktopMathTest::clampsIntoBounds()
{
    QFETCH(QRectF, rect);
    QFETCH(QRectF, bounds);
    QFETCH(QRectF, expected);

    const QRectF clamped = DesktopMath::clamp(rect, bounds);
    // Compared field by field: QRectF's own comparison is fuzzy, and empty rectangles compare oddly.
    QCOMPARE(clamped.x(), expected.x());
    QCOMPARE(clamped.y(), expected.y());
    QCOMPARE(clamped.width(), expected.width());
    QCOMPARE(clamped.height(), expected.height());
}

QTEST_GUILESS_MAIN(DesktopMathTest)

#include "DesktopMathTest.moc"
