#include "support/TestStore.h"
#include "support/XTools.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/ShellWindows.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void libraryXdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    QVERIFY(process.waitForFinished(20000));
}

} // namespace

// The widget library's window has no title bar, on a virtual X server with openbox: a drag at its
// edges or corners resizes it as a frame's would, a drag on its background moves it.
class LibraryWindowX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
    }

    void dragsResizeAtTheEdgesAndMoveElsewhere_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QRect>("change");
        // `from` in shares of the window's width and height, nudged inside its edge;
        // `change`: how the window's left, top, width and height move.
        QTest::newRow("bottom-right corner") << QPointF(1, 1) << QPoint(120, 90) << QRect(0, 0, 120, 90);
        QTest::newRow("top-left corner") << QPointF(0, 0) << QPoint(-60, -40) << QRect(-60, -40, 60, 40);
        QTest::newRow("right edge") << QPointF(1, 0.5) << QPoint(100, 60) << QRect(0, 0, 100, 0);
        QTest::newRow("bottom edge") << QPointF(0.5, 1) << QPoint(-70, 80) << QRect(0, 0, 0, 80);
        QTest::newRow("left edge") << QPointF(0, 0.5) << QPoint(-90, 0) << QRect(-90, 0, 90, 0);
        // The header's empty middle: the background.
        QTest::newRow("background") << QPointF(0.6, 0.05) << QPoint(-80, 50) << QRect(-80, 50, 0, 0);
    }

    void dragsResizeAtTheEdgesAndMoveElsewhere()
    {
        QFETCH(QPointF, from);
        QFETCH(QPoint, travel);
        QFETCH(QRect, change);

        TestStore test;
        AppStore &store = test.create();
        DialogFilePicker files;
        ShellWindows windows(store, files);
        windows.showLibrary();
        QWidget *window = windows.libraryWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(500);
        const QRect before = XTools::placeOf(window->winId());
        QVERIFY(before.width() >= 820 && before.height() >= 448);

        // A corner is rounded: its grip is reached a little further in, inside the window's shape.
        const bool corner = (from.x() <= 0 || from.x() >= 1) && (from.y() <= 0 || from.y() >= 1);
        const int depth = corner ? 12 : 3;
        const auto inside = [depth](double share, int length) {
            return share <= 0 ? depth : share >= 1 ? length - 1 - depth : int(share * length);
        };
        const QPoint start
            = before.topLeft() + QPoint(inside(from.x(), before.width()), inside(from.y(), before.height()));
        libraryXdotool({ u"mousemove"_s, QString::number(start.x()), QString::number(start.y()) });
        QTest::qWait(100);
        libraryXdotool({ u"mousedown"_s, u"1"_s });
        QTest::qWait(200);
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = start + travel * step / 10;
            libraryXdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()) });
            QTest::qWait(30);
        }
        libraryXdotool({ u"mouseup"_s, u"1"_s });
        const QRect wanted(before.topLeft() + change.topLeft(), before.size() + change.size());
        QTRY_COMPARE(XTools::placeOf(window->winId()), wanted);
        window->close();
    }
};

QTEST_MAIN(LibraryWindowX11Test)
#include "LibraryWindowX11Test.moc"
