/*
 * Opens a real panel per data row, finds two of its controls by the text they show, and measures
 * the space between them against Theme::defaultSpacing. The first test measures the gap between
 * the widgets themselves; the second renders both and measures between their painted columns,
 * which catches a button whose frame is right but whose drawing stops short of it. In both, the
 * data function feeds the test of the same name through QFETCH, so column names and types have to
 * agree.
 */
#include "support/Gaps.h"
#include "support/InkColumns.h"
#include "support/OpenedPanel.h"
#include "ui/theme/Theme.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Controls that a section sets side by side, or stacks, without a figure of their own stand the
// default spacing apart, whatever their parent's spacing and the style's.
class DefaultSpacingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsStandTheDefaultSpacingApart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<Qt::Orientation>("orientation");
        const Qt::Orientation across = Qt::Horizontal;
        QTest::newRow("water buttons") << u"drinkWater"_s << u"Drink a glass"_s << u"Reset today"_s << across;
        QTest::newRow("to-do field and add") << u"quickTodo"_s << u"New todo"_s << u"Add todo"_s << across;
        // Neighbouring pairs share a control: Reset is the second of this pair and the first of
        // the next, so a row of three is checked gap by gap.
        QTest::newRow("timer start and reset") << u"pomodoro"_s << u"Start"_s << u"Reset"_s << across;
        QTest::newRow("timer reset and skip") << u"pomodoro"_s << u"Reset"_s << u"Skip Phase"_s << across;
        QTest::newRow("timer minutes and unit") << u"timer"_s << u"Minutes"_s << u"min"_s << across;
        QTest::newRow("timer unit and set") << u"timer"_s << u"min"_s << u"Set"_s << across;
        QTest::newRow("files header")
            << u"folderLauncher"_s << u"Choose Folder…"_s << u"Folder Icon…"_s << across;
        QTest::newRow("workflow buttons") << u"workflow"_s << u"Add Apps…"_s << u"Add Files…"_s << across;
        QTest::newRow("emoji columns") << u"emojiRecents"_s << u"\U0001F600"_s << u"\U0001F60E"_s << across;
    }
    void controlsStandTheDefaultSpacingApart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(Qt::Orientation, orientation);
        OpenedPanel opened(kind);
        QVERIFY(QTest::qWaitForWindowExposed(opened.panel.get()));
        QWidget *a = shownControl(*opened.panel, first);
        QWidget *b = shownControl(*opened.panel, second);
        // Checked before either pointer is dereferenced; the message names the pair, as a changed
        // caption would also end here.
        QVERIFY2(a && b, qPrintable(first + u" / "_s + second));
        QCOMPARE(gapBetween(*a, *b, orientation), Theme::defaultSpacing);
    }

    // Buttons that draw a bezel or a fill show it to the edges of their frames: on the picture at
    // twice the scale they stand the default spacing apart too, the accent-filled ones included.
    void buttonsShowTheDefaultSpacingBetweenThem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("water: filled, then bordered")
            << u"drinkWater"_s << u"Drink a glass"_s << u"Reset today"_s;
        QTest::newRow("timer: filled, then bordered") << u"pomodoro"_s << u"Start"_s << u"Reset"_s;
        QTest::newRow("timer: both bordered") << u"pomodoro"_s << u"Reset"_s << u"Skip Phase"_s;
        QTest::newRow("workflow: both bordered") << u"workflow"_s << u"Add Apps…"_s << u"Add Files…"_s;
    }
    void buttonsShowTheDefaultSpacingBetweenThem()
    {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        QFETCH(QString, second);
        OpenedPanel opened(kind);
        QVERIFY(QTest::qWaitForWindowExposed(opened.panel.get()));
        QWidget *a = shownControl(*opened.panel, first);
        QWidget *b = shownControl(*opened.panel, second);
        QVERIFY2(a && b, qPrintable(first + u" / "_s + second));
        const std::pair<int, int> left = inkColumns(*a);
        const std::pair<int, int> right = inkColumns(*b);
        // Ink columns count from the control's own left edge at twice the scale, so the window
        // position is doubled to match, and the 1 steps past the last inked column. With a left
        // edge at 10 and last ink at column 119, leftEnd is 20 + 119 + 1 = 140; a neighbour at 78
        // inked from column 0 starts at 156, a gap of 16 that would match a spacing of 8.
        const int leftEnd = 2 * windowRect(*a).left() + left.second + 1;
        const int rightStart = 2 * windowRect(*b).left() + right.first;
        QCOMPARE(rightStart - leftEnd, 2 * Theme::defaultSpacing);
    }
};

QTEST_MAIN(DefaultSpacingTest)
#include "DefaultSpacingTest.moc"
