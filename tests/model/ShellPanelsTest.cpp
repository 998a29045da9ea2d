/*
 * Checks the text, the key handling and the geometry of the shell's panels. The placement
 * functions work on plain rectangles with y growing downwards, so no window or screen is needed.
 * commandBar, statusPanel and onboarding turn a panel's size into its top left corner;
 * keptOnScreen fits a finished frame into the visible area, and freeArea cuts the docks out of
 * that area. The tests share no state and can run in any order.
 */
#include "model/shell/CommandBarKeys.h"
#include "model/shell/MenuBarSummary.h"
#include "model/shell/ShellPlacement.h"

#include <QTest>

class ShellPanelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryLines_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<int>("widgets");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("profiles");
        QTest::addColumn<QString>("line");
        // The profile's name is left out while there is only one profile: "Everyday" is passed in
        // but not expected in the line.
        QTest::newRow("one widget") << DockLayout::fixed << 1 << "Everyday" << 1 << "Fixed · 1 widget";
        QTest::newRow("three widgets")
            << DockLayout::floating << 3 << "Everyday" << 1 << "Floating · 3 widgets";
        QTest::newRow("no widgets") << DockLayout::fixed << 0 << "" << 1 << "Fixed · 0 widgets";
        QTest::newRow("named profile of three")
            << DockLayout::revealBottom << 12 << "Work" << 3 << "Reveal at the Bottom · 12 widgets · Work";
        QTest::newRow("replace, as the restore item names the dock")
            << DockLayout::replace << 3 << "Work" << 2 << "Replace the Desktop Dock · 3 widgets · Work";
        // With an empty name the separator has to go as well, or the line would end in a stray
        // dot.
        QTest::newRow("unnamed profile")
            << DockLayout::replaceAutoHide << 2 << "" << 2 << "Replace & Auto-Hide · 2 widgets";
    }

    void summaryLines()
    {
        QFETCH(DockLayout, layout);
        QFETCH(int, widgets);
        QFETCH(QString, profile);
        QFETCH(int, profiles);
        QFETCH(QString, line);
        QCOMPARE(MenuBarSummary::line(layout, widgets, profile, profiles), line);
    }

    void moreLines_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("three all listed") << 3 << QString();
        // Three failing entries are listed by themselves and the line counts those beyond them: 4
        // gives 1, 10 gives 7.
        QTest::newRow("four") << 4 << "and 1 more";
        QTest::newRow("ten") << 10 << "and 7 more";
    }

    void moreLines()
    {
        QFETCH(int, failing);
        QFETCH(QString, line);
        QCOMPARE(MenuBarSummary::moreLine(failing).value_or(QString()), line);
    }

    void commandBarKeys_data()
    {
        using CommandBarKeys::Action;
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<Action>("action");
        QTest::newRow("down") << 125u << 0u << Action::next;
        QTest::newRow("up") << 126u << 0u << Action::previous;
        QTest::newRow("tab") << 48u << 0u << Action::next;
        // Modifiers add up as bits: super 256, shift 512, option 2048, control 4096. So 4608 is
        // control with shift, and 6400 is control, option and super.
        QTest::newRow("shift tab") << 48u << 512u << Action::previous;
        QTest::newRow("control tab") << 48u << 4096u << Action::none;
        QTest::newRow("option tab") << 48u << 2048u << Action::none;
        QTest::newRow("shift down") << 125u << 512u << Action::none;
        // Escape closes whatever is held with it. The other keys need their exact modifiers, so
        // one more held key turns an action into none.
        QTest::newRow("escape with modifiers") << 53u << 6400u << Action::close;
        QTest::newRow("control C") << 8u << 4096u << Action::copyPath;
        QTest::newRow("control shift C") << 8u << 4608u << Action::none;
        QTest::newRow("super C is the desktop's") << 8u << 256u << Action::none;
        QTest::newRow("control R") << 15u << 4096u << Action::reveal;
        QTest::newRow("plain C types") << 8u << 0u << Action::none;
        QTest::newRow("return") << 36u << 0u << Action::none;
    }

    void commandBarKeys()
    {
        QFETCH(quint32, key);
        QFETCH(quint32, modifiers);
        QFETCH(CommandBarKeys::Action, action);
        QCOMPARE(CommandBarKeys::of(key, modifiers), action);
    }

    void commandBarPlacement()
    {
        // A visible area 900 high puts the bar's top edge 300 below its top.
        const QRectF visible(100, 40, 1440, 900);
        // The bar is centred: the middle of the area is at 820, and half the width of 640 off that
        // gives 500.
        QCOMPARE(ShellPlacement::commandBar(visible, { 640, 58 }), QPointF(100 + 720 - 320, 340));
    }

    void statusPanelPlacement_data()
    {
        QTest::addColumn<QRectF>("item");
        QTest::addColumn<QPointF>("origin");
        // The item's middle is at 500 and half the panel's width is 156. The top is the item's
        // bottom at 24 plus a gap of 6.
        QTest::newRow("centred below") << QRectF(490, 0, 20, 24) << QPointF(500 - 156, 30);
        // Centred, the panel would run from 824 to 1136, past the edge at 1000, so it is held 8
        // short of it; the next row does the same on the left.
        QTest::newRow("near the right edge") << QRectF(970, 0, 20, 24) << QPointF(1000 - 312 - 8, 30);
        QTest::newRow("near the left edge") << QRectF(0, 0, 20, 24) << QPointF(8, 30);
        // The item lies below the visible bottom at 730, so the panel goes above it: 735 less the
        // gap of 6 and the height of 400 is 329.
        QTest::newRow("tray at the bottom") << QRectF(490, 735, 20, 24) << QPointF(344, 735 - 6 - 400);
    }

    void statusPanelPlacement()
    {
        QFETCH(QRectF, item);
        QFETCH(QPointF, origin);
        const QRectF visible(0, 30, 1000, 700);
        QCOMPARE(ShellPlacement::statusPanel(item, { 312, 400 }, visible), origin);
        // Without a screen the panel is only centred.
        QCOMPARE(ShellPlacement::statusPanel(QRectF(970, 0, 20, 24), { 312, 400 }, std::nullopt).x(),
                 980.0 - 156);
    }

    void onboardingPlacement()
    {
        // Top edge 60 under the visible top, unless the bottom would come within 260 of the
        // visible bottom.
        QCOMPARE(ShellPlacement::onboarding(QRectF(0, 0, 1200, 1000), { 580, 560 }), QPointF(310, 60));
        // A top at 60 would put the bottom at 620, only 180 from 800. Keeping 260 free sets the
        // bottom to 540 and the top to -20, which is above the visible area; this function does
        // not correct that.
        QCOMPARE(ShellPlacement::onboarding(QRectF(0, 0, 1200, 800), { 580, 560 }), QPointF(310, -20));
    }

    // A window's frame on screens of several sizes and scales (in points: 1920 x 1080 pixels at
    // twice the density is 960 x 540), title bars 28 points high at one pixel per point and 11
    // at two.
    void aWindowIsKeptOnTheScreen_data()
    {
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QSizeF>("least");
        QTest::addColumn<QRectF>("kept");
        const QRectF fullHd(0, 0, 1920, 1080);
        const QRectF fullHdTwice(0, 0, 960, 540);
        // A least size of zero lets a frame shrink as far as the screen asks.
        const QSizeF any(0, 0);
        QTest::newRow("settings, 1920 x 1080 at 1x: as it is")
            << fullHd << QRectF(526, 221, 868, 638) << any << QRectF(526, 221, 868, 638);
        QTest::newRow("settings, 3840 x 2160 at 2x: as it is")
            << QRectF(0, 0, 1920, 1080) << QRectF(526, 221, 868, 638) << any << QRectF(526, 221, 868, 638);
        QTest::newRow("welcome, 1920 x 1080 at 2x: at the top, as tall as the screen")
            << fullHdTwice << QRectF(190, -280, 580, 571) << any << QRectF(190, 0, 580, 540);
        // The height of 621 is cut to 540, which leaves 0 as the only top that fits; the width
        // fits already, so x stays at 46.
        QTest::newRow("settings, 1920 x 1080 at 2x")
            << fullHdTwice << QRectF(46, -35, 868, 621) << any << QRectF(46, 0, 868, 540);
        QTest::newRow("editor, 1920 x 1080 at 2x")
            << fullHdTwice << QRectF(225, -55, 510, 651) << any << QRectF(225, 0, 510, 540);
        QTest::newRow("library, 1920 x 1080 at 2x: down to its least height")
            << fullHdTwice << QRectF(70, -40, 820, 620) << QSizeF(820, 448) << QRectF(70, 0, 820, 540);
        QTest::newRow("folder icons, 1920 x 1080 at 2x: wider than the screen")
            << fullHdTwice << QRectF(-10, -75, 982, 691) << any << QRectF(0, 0, 960, 540);
        // The screen offers 640 x 360, but the least size of 820 x 448 wins. The frame then hangs
        // over the right and bottom edges, and its top left corner is what stays in view.
        QTest::newRow("library, 1280 x 720 at 2x: larger than it may shrink, in the top left")
            << QRectF(0, 0, 640, 360) << QRectF(-90, -130, 820, 620) << QSizeF(820, 448)
            << QRectF(0, 0, 820, 448);
        QTest::newRow("a panel along the top: below it")
            << QRectF(0, 32, 960, 508) << QRectF(190, 10, 580, 300) << any << QRectF(190, 32, 580, 300);
        QTest::newRow("a panel along the bottom: above it")
            << QRectF(0, 0, 960, 500) << QRectF(190, 300, 580, 300) << any << QRectF(190, 200, 580, 300);
        // The right edge is at 1920 + 1280 = 3200; less the width of 510 that gives 2690.
        QTest::newRow("past the right edge of a second screen: moved in")
            << QRectF(1920, 0, 1280, 1024) << QRectF(3000, 100, 510, 651) << any << QRectF(2690, 100, 510, 651);
        QTest::newRow("past the left edge: moved in")
            << fullHd << QRectF(-300, 100, 510, 651) << any << QRectF(0, 100, 510, 651);
    }

    void theDocksAreKeptClear_data()
    {
        QTest::addColumn<QList<QRectF>>("docks");
        QTest::addColumn<QRectF>("free");
        const QRectF visible(0, 0, 960, 540);
        QTest::newRow("no dock") << QList<QRectF>() << visible;
        QTest::newRow("a dock along the bottom")
            << QList<QRectF> { QRectF(10, 440, 800, 92) } << QRectF(0, 0, 960, 440);
        QTest::newRow("a dock along the top") << QList<QRectF> { QRectF(80, 8, 800, 92) } << QRectF(0, 100, 960, 440);
        // The top dock ends at 8 + 92 = 100 and the bottom one starts at 440, which leaves 340.
        // The gap between a dock and its edge is given up too, and so is the full width, though
        // the docks are narrower than the area.
        QTest::newRow("one at each edge")
            << QList<QRectF> { QRectF(80, 8, 800, 92), QRectF(10, 440, 800, 92) } << QRectF(0, 100, 960, 340);
        // A dock from 200 to 292 lies at neither edge and takes nothing away.
        QTest::newRow("one floating in the middle") << QList<QRectF> { QRectF(80, 200, 800, 92) } << visible;
        // This dock starts at x 1000, beyond the area's right edge at 960, so its height must not
        // count.
        QTest::newRow("one on another screen") << QList<QRectF> { QRectF(1000, 440, 800, 92) } << visible;
    }

    void theDocksAreKeptClear()
    {
        QFETCH(QList<QRectF>, docks);
        QFETCH(QRectF, free);
        QCOMPARE(ShellPlacement::freeArea(QRectF(0, 0, 960, 540), docks), free);
    }

    // Qt Test finds the rows by name, in the function with the same name and _data at its end, so
    // the two have to be renamed together.
    void aWindowIsKeptOnTheScreen()
    {
        QFETCH(QRectF, visible);
        QFETCH(QRectF, frame);
        QFETCH(QSizeF, least);
        QFETCH(QRectF, kept);
        QCOMPARE(ShellPlacement::keptOnScreen(frame, least, visible), kept);
    }
};

QTEST_GUILESS_MAIN(ShellPanelsTest)

#include "ShellPanelsTest.moc"
