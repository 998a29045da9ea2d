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
        QTest::newRow("one widget") << DockLayout::fixed << 1 << "Everyday" << 1 << "Fixed · 1 widget";
        QTest::newRow("three widgets")
            << DockLayout::floating << 3 << "Everyday" << 1 << "Floating · 3 widgets";
        QTest::newRow("no widgets") << DockLayout::fixed << 0 << "" << 1 << "Fixed · 0 widgets";
        QTest::newRow("named profile of three")
            << DockLayout::revealBottom << 12 << "Work" << 3 << "Reveal at the Bottom · 12 widgets · Work";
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
        QTest::newRow("shift tab") << 48u << 512u << Action::previous;
        QTest::newRow("control tab") << 48u << 4096u << Action::none;
        QTest::newRow("option tab") << 48u << 2048u << Action::none;
        QTest::newRow("shift down") << 125u << 512u << Action::none;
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
        QCOMPARE(ShellPlacement::commandBar(visible, { 640, 58 }), QPointF(100 + 720 - 320, 340));
    }

    void statusPanelPlacement_data()
    {
        QTest::addColumn<QRectF>("item");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("centred below") << QRectF(490, 0, 20, 24) << QPointF(500 - 156, 30);
        QTest::newRow("near the right edge") << QRectF(970, 0, 20, 24) << QPointF(1000 - 312 - 8, 30);
        QTest::newRow("near the left edge") << QRectF(0, 0, 20, 24) << QPointF(8, 30);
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
        QCOMPARE(ShellPlacement::onboarding(QRectF(0, 0, 1200, 800), { 580, 560 }), QPointF(310, -20));
    }
};

QTEST_GUILESS_MAIN(ShellPanelsTest)

#include "ShellPanelsTest.moc"
