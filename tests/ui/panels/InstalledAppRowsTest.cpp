/*
 * Tests a widget that draws the list of installed apps as rows itself and opens an app's path on a
 * click. InstalledApps reads the desktop entries of a folder and announces them, and
 * InstalledAppRows draws, measures and exposes them to accessibility; the list starts only when
 * the rows are shown. So each test shows the widget, waits for the expected number of apps, acts
 * on it, and then stops the list.
 */
#include "ui/panels/InstalledAppRows.h"

#include "store/InstalledApps.h"
#include "support/ManualClock.h"

#include <QAccessible>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// From one row's top to the next: 36 + 7 = 43. Row n covers 43n to 43n + 35, and the 7 points
// after it belong to no row.
constexpr int rowPitch = InstalledAppRows::rowHeight + InstalledAppRows::rowSpacing;

} // namespace

class InstalledAppRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showingStartsTheList();
    void clickingARowOpensItsPath_data();
    void clickingARowOpensItsPath();
    void aLongListIsMeasuredInPieces();
    void aScreenReaderSeesEachRowAsAButton();

private:
    void writeEntry(const QString &fileName, const QByteArray &name);

    // Written once in initTestCase and only read afterwards, so the tests that share it all count
    // on exactly three entries.
    QTemporaryDir m_folder;
};

void InstalledAppRowsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    writeEntry(u"example.desktop"_s, "Example");
    writeEntry(u"viewer.desktop"_s, "Viewer");
    // The name looks like markup but has to come through as plain text, and it is too long for the
    // 260 wide rows used below.
    writeEntry(u"zebra.desktop"_s, "Zebra <b>tools</b> with a name far too long for its row");
}

void InstalledAppRowsTest::writeEntry(const QString &fileName, const QByteArray &name)
{
    QFile file(m_folder.filePath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A small but complete desktop entry; the given name is also what the list is sorted by.
    file.write("[Desktop Entry]\nType=Application\nName=" + name + "\nIcon=halvorn-no-such-icon\n");
}

void InstalledAppRowsTest::showingStartsTheList()
{
    ManualClock clock;
    InstalledApps apps({ m_folder.path() }, clock);
    InstalledAppRows rows(apps, {});
    // Before it is shown the widget has started nothing: no folder is watched and there are no
    // rows to give it height.
    QVERIFY(apps.watchedFolders().isEmpty());
    QCOMPARE(rows.sizeHint().height(), 0);

    rows.resize(260, 140);
    rows.show();
    QTRY_COMPARE(apps.apps().size(), 3);
    QCOMPARE(apps.watchedFolders(), QStringList({ m_folder.path() }));
    // Three 36-point rows, 7 points apart.
    QCOMPARE(rows.sizeHint().height(), 3 * 36 + 2 * 7);

    QImage image(rows.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Without the flag for the window background the white fill stays, so any other colour must
    // come from the rows.
    rows.render(&image, {}, {}, QWidget::DrawChildren);
    // Something is drawn in each row and nothing in the gaps between them.
    const auto inked = [&image](int top, int bottom) {
        // The bottom is not included, so a row's range ends exactly where the gap begins.
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (int row = 0; row < 3; ++row) {
        QVERIFY(inked(row * rowPitch, row * rowPitch + InstalledAppRows::rowHeight));
    }
    // Looks at the first gap, 36 to 42.
    QVERIFY(!inked(InstalledAppRows::rowHeight, rowPitch));
    apps.stop();
}

void InstalledAppRowsTest::clickingARowOpensItsPath_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QStringList>("opened");

    const QString root = m_folder.path();
    QTest::newRow("first row") << QPoint(5, 5) << QPoint(5, 5)
                               << QStringList({ root + u"/example.desktop"_s });
    // 43 + 35 = 78 is the last line of the second row; one point further is already the gap.
    QTest::newRow("second row's last point") << QPoint(250, rowPitch + 35) << QPoint(250, rowPitch + 35)
                                             << QStringList({ root + u"/viewer.desktop"_s });
    // 38 lies between the first row's end at 35 and the second row's top at 43.
    QTest::newRow("gap between rows") << QPoint(5, 38) << QPoint(5, 38) << QStringList();
    // 3 * 43 + 2 = 131, past the last row, which ends at 121.
    QTest::newRow("below the rows") << QPoint(5, 3 * rowPitch + 2) << QPoint(5, 3 * rowPitch + 2)
                                    << QStringList();
    // Press and release must meet in the same row. Here they are in rows 0 and 1, so neither app
    // opens.
    QTest::newRow("released over another row") << QPoint(5, 5) << QPoint(5, rowPitch + 5) << QStringList();
}

void InstalledAppRowsTest::clickingARowOpensItsPath()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(QStringList, opened);

    ManualClock clock;
    InstalledApps apps({ m_folder.path() }, clock);
    QStringList calls;
    InstalledAppRows rows(apps, [&calls](const QString &path) { calls << path; });
    // Higher than the 122 that the rows need, so that the point below them is still inside the
    // widget.
    rows.resize(260, 200);
    rows.show();
    QTRY_COMPARE(apps.apps().size(), 3);

    QTest::mousePress(&rows, Qt::LeftButton, {}, press);
    QTest::mouseRelease(&rows, Qt::LeftButton, {}, release);
    QCOMPARE(calls, opened);
    apps.stop();
}

// Thousands of entries land after a scan: their names are measured a piece per pass of the event
// loop, never all in the pass the list lands in, which held the main thread for a third of a
// second at 23,000 entries.
void InstalledAppRowsTest::aLongListIsMeasuredInPieces()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (int n = 0; n < 3000; ++n) {
        QFile file(folder.filePath(u"app%1.desktop"_s.arg(n)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sorted by name, the longest comes last.
        const QByteArray name = n == 2999 ? "Zzz " + QByteArray(60, 'W') : "App " + QByteArray::number(n);
        file.write("[Desktop Entry]\nType=Application\nName=" + name + "\nIcon=halvorn-no-such-icon\n");
    }
    ManualClock clock;
    InstalledApps apps({ folder.path() }, clock);
    InstalledAppRows rows(apps, {});
    // Stays at -1 if the signal never comes, which the check for a positive width would catch.
    int widthWhenLanded = -1;
    // Notes the width at the moment the list lands, before the event loop can go on to measure
    // more names.
    connect(&apps, &InstalledApps::appsChanged, &rows, [&] { widthWhenLanded = rows.sizeHint().width(); });
    rows.resize(260, 200);
    rows.show();
    QTRY_COMPARE(apps.apps().size(), 3000);

    // The bare text of the longest name. The final width has to exceed it, since a row needs room
    // for more than its text.
    const int widest = rows.fontMetrics().horizontalAdvance("Zzz " + QString(60, u'W'));
    QVERIFY(widthWhenLanded > 0);
    // The longest name sorts last, so a width already this large would mean that measuring had
    // reached the end of the list.
    QVERIFY2(widthWhenLanded < widest, "every name was measured in the pass the list landed in");
    QTRY_VERIFY(rows.sizeHint().width() > widest);
    apps.stop();
}

// Each row is a button to a screen reader: named after its app, at its place on screen, and
// pressed to open it.
void InstalledAppRowsTest::aScreenReaderSeesEachRowAsAButton()
{
    ManualClock clock;
    InstalledApps apps({ m_folder.path() }, clock);
    QStringList opened;
    InstalledAppRows rows(apps, [&opened](const QString &path) { opened << path; });
    rows.resize(260, 200);
    rows.show();
    QTRY_COMPARE(apps.apps().size(), 3);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&rows);
    QVERIFY(list);
    QCOMPARE(list->childCount(), 3);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *row = list->child(i);
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::Button);
        QCOMPARE(list->indexOfChild(row), i);
        // Accessibility works in screen coordinates, so the row's place in the widget is mapped to
        // the screen first.
        QCOMPARE(row->rect(), QRect(rows.mapToGlobal(QPoint(0, i * rowPitch)),
                                    QSize(rows.width(), InstalledAppRows::rowHeight)));
        // The way back has to agree: a point in the middle of the row finds that same row.
        QCOMPARE(list->childAt(row->rect().center().x(), row->rect().center().y()), row);
        names << row->text(QAccessible::Name);
    }
    QCOMPARE(names.mid(0, 2), QStringList({ u"Example"_s, u"Viewer"_s }));
    QVERIFY(names.at(2).startsWith(u"Zebra <b>tools</b>"_s));
    // A point in the gap belongs to no row, as with a click there.
    QVERIFY(!list->childAt(rows.mapToGlobal(QPoint(5, 38)).x(), rows.mapToGlobal(QPoint(5, 38)).y()));

    QAccessibleActionInterface *press = list->child(1)->actionInterface();
    QVERIFY(press);
    QCOMPARE(press->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
    // Pressing through accessibility takes the same route as a click and hands over the second
    // app's path.
    press->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened, QStringList { m_folder.filePath(u"viewer.desktop"_s) });
    apps.stop();
}

QTEST_MAIN(InstalledAppRowsTest)
#include "InstalledAppRowsTest.moc"
