#include "model/windows/WindowPlacement.h"

#include <QTest>

using WindowPlacement::ShownWindow;

Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(ShownWindow)
Q_DECLARE_METATYPE(DisplayArea)

namespace {

// An 800×600 display with a 24-high panel at the top, y-down as Qt has it.
const DisplayArea display { QRectF(0, 0, 800, 600), QRectF(0, 24, 800, 576) };
const ScreenSpace space(display.frame);

// A dock's frame given y-down, in the y-up space the docks work in.
QRectF dockAt(const QRectF &qt)
{
    return space.fromQt(qt);
}

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullScreen_data();
    void fullScreen();
    void clearOfDock_data();
    void clearOfDock();
    void dockOnASeamBelongsToTheDisplayItStarts_data();
    void dockOnASeamBelongsToTheDisplayItStarts();
    void listingOrder();
};

void WindowPlacementTest::fullScreen_data()
{
    QTest::addColumn<ShownWindow>("window");
    QTest::addColumn<bool>("reported");

    const QRectF second(800, -600, 1024, 600);
    QTest::newRow("full screen by state") << ShownWindow { QRectF(100, 100, 300, 200), false, true } << true;
    QTest::newRow("full-screen state on no display")
        << ShownWindow { QRectF(2000, 0, 300, 200), false, true } << false;
    QTest::newRow("full-screen state only touching a display")
        << ShownWindow { QRectF(800, 0, 300, 200), false, true } << false;
    QTest::newRow("inset 2 px on every side") << ShownWindow { QRectF(2, 2, 796, 596), false, false } << true;
    QTest::newRow("inset 3 px on every side") << ShownWindow { QRectF(3, 3, 794, 594), false, false } << true;
    QTest::newRow("inset 4 px at the left") << ShownWindow { QRectF(4, 0, 796, 600), false, false } << false;
    QTest::newRow("inset 4 px at the bottom")
        << ShownWindow { QRectF(0, 0, 800, 596), false, false } << false;
    QTest::newRow("overhanging every side")
        << ShownWindow { QRectF(-10, -10, 820, 620), false, false } << true;
    QTest::newRow("covering the upper display") << ShownWindow { second, false, false } << true;
    QTest::newRow("minimised though full screen")
        << ShownWindow { QRectF(0, 0, 800, 600), true, true } << false;
}

void WindowPlacementTest::fullScreen()
{
    QFETCH(ShownWindow, window);
    QFETCH(bool, reported);

    const QList<QRectF> displays { display.frame, QRectF(800, -600, 1024, 600) };
    const QList<QRectF> frames = WindowPlacement::fullScreenFrames({ window }, displays);
    QCOMPARE(frames, reported ? QList<QRectF> { window.frame } : QList<QRectF>());
}

void WindowPlacementTest::clearOfDock_data()
{
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QRectF>("dock");
    QTest::addColumn<std::optional<QRectF>>("target");

    const QRectF bottomDock = dockAt(QRectF(100, 540, 600, 60));
    const QRectF topDock = dockAt(QRectF(100, 24, 600, 60));
    // Above a bottom dock: the band ends 8 above it, at y = 532.
    QTest::newRow("bottom dock: shifted up just enough")
        << QRectF(50, 300, 400, 300) << bottomDock << std::optional(QRectF(50, 232, 400, 300));
    QTest::newRow("bottom dock: taller than the band is shrunk to it")
        << QRectF(50, 0, 400, 600) << bottomDock << std::optional(QRectF(50, 24, 400, 508));
    QTest::newRow("top dock: pushed below it")
        << QRectF(50, 30, 400, 300) << topDock << std::optional(QRectF(50, 92, 400, 300));
    QTest::newRow("101 by 101 crossing moves")
        << QRectF(10, 500, 101, 101) << bottomDock << std::optional(QRectF(10, 431, 101, 101));
    QTest::newRow("100 wide never moves")
        << QRectF(10, 400, 100, 200) << bottomDock << std::optional<QRectF>();
    QTest::newRow("100 high never moves")
        << QRectF(10, 500, 300, 100) << bottomDock << std::optional<QRectF>();
    QTest::newRow("not crossing the dock")
        << QRectF(50, 100, 400, 300) << bottomDock << std::optional<QRectF>();
    QTest::newRow("only touching the dock")
        << QRectF(50, 240, 400, 300) << bottomDock << std::optional<QRectF>();
    // The band between the panel (y 24) and the tall dock's gap is 179 high, then 180.
    QTest::newRow("band of 179 moves nothing")
        << QRectF(50, 100, 400, 300) << dockAt(QRectF(100, 211, 600, 389)) << std::optional<QRectF>();
    QTest::newRow("band of 180 is used") << QRectF(50, 100, 400, 300) << dockAt(QRectF(100, 212, 600, 388))
                                         << std::optional(QRectF(50, 24, 400, 180));
    QTest::newRow("dock on no display")
        << QRectF(50, 300, 400, 300) << dockAt(QRectF(900, 540, 600, 60)) << std::optional<QRectF>();
}

void WindowPlacementTest::clearOfDock()
{
    QFETCH(QRectF, window);
    QFETCH(QRectF, dock);
    QFETCH(std::optional<QRectF>, target);

    QCOMPARE(WindowPlacement::clearOfDock(window, dock, { display }, space), target);
}

// A second display of the same size without a panel, to the right of the first or above it.
void WindowPlacementTest::dockOnASeamBelongsToTheDisplayItStarts_data()
{
    QTest::addColumn<DisplayArea>("second");
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QRectF>("dock");
    QTest::addColumn<std::optional<QRectF>>("target");
    // The dock's centre lies on x = 800: the band is the right display's, beyond the dock.
    QTest::newRow("side by side") << DisplayArea { QRectF(800, 0, 800, 600), QRectF(800, 0, 800, 600) }
                                  << QRectF(50, 300, 600, 300) << dockAt(QRectF(500, 540, 600, 60))
                                  << std::optional(QRectF(800, 232, 600, 300));
    // The dock's centre lies on y = 0, the upper display's lower edge: the band is the upper
    // display's, above the dock.
    QTest::newRow("stacked") << DisplayArea { QRectF(0, -600, 800, 600), QRectF(0, -600, 800, 600) }
                             << QRectF(50, -200, 400, 300) << dockAt(QRectF(100, -30, 600, 60))
                             << std::optional(QRectF(50, -338, 400, 300));
}

void WindowPlacementTest::dockOnASeamBelongsToTheDisplayItStarts()
{
    QFETCH(DisplayArea, second);
    QFETCH(QRectF, window);
    QFETCH(QRectF, dock);
    QFETCH(std::optional<QRectF>, target);

    QCOMPARE(WindowPlacement::clearOfDock(window, dock, { display, second }, space), target);
}

void WindowPlacementTest::listingOrder()
{
    const QStringList keys { "ViewerWindow 10", "ViewerWindow 2", "NotesAlpha", "notesalpha",
                             "NoteSBeta",       "Editor",         "NotesAlpha" };
    // Numbers in natural order, case ignored, equal keys (the same or not) as given.
    QCOMPARE(WindowPlacement::listingOrder(keys), (QList<qsizetype> { 5, 2, 3, 6, 4, 1, 0 }));
}

QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
