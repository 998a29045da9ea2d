#include "platform/Compositing.h"
#include "support/TestStore.h"
#include "support/X11ShownDocks.h"
#include "support/XServer.h"
#include "support/XTools.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockPanel.h"
#include "ui/dock/DockView.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;

// The widgets of a new user's dock, wider together than the screen.
const QStringList everyday { u"applications"_s,      u"digitalClock"_s, u"analogClassicLight"_s,
                             u"weatherCurrent"_s,    u"cpu"_s,          u"ram"_s,
                             u"systemQuickToggles"_s };

// The window's place and size as the X server has it, in pixels.
QRect serverGeometry(const QWidget &window)
{
    const QString out = run(u"xwininfo"_s, { u"-id"_s, QString::number(window.winId()) });
    const auto number = [&](const QString &label) {
        return QRegularExpression(QRegularExpression::escape(label) + u":\\s+(-?\\d+)"_s)
            .match(out)
            .captured(1)
            .toInt();
    };
    return QRect(XTools::serverOrigin(quint32(window.winId())),
                 QSize(number(u"Width"_s), number(u"Height"_s)));
}

// A rectangle of the view's points, in the screen's pixels where the X server shows the window.
QRectF shownAt(const DockPanel &panel, const DockView &view, const QRectF &frame, double ratio)
{
    const QPointF inWindow = QPointF(view.mapTo(&panel, QPoint())) + view.toWidget(frame.topLeft());
    const QSizeF size = QSizeF(frame.width(), frame.height()) * view.scale();
    return QRectF(QPointF(serverGeometry(panel).topLeft()) + inWindow * ratio, size * ratio);
}

// Turns the mouse wheel over a point of the screen, in pixels: away from the user (button 4)
// or towards them (button 5).
void turnWheel(const QPoint &at, int button, int clicks)
{
    run(u"xdotool"_s,
        { u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"--repeat"_s,
          QString::number(clicks), u"--delay"_s, u"20"_s, QString::number(button) });
}

} // namespace

// A screen 800 points wide, at one pixel a point and, run again, at two: however the dock meets
// it, every tile and the add button can be brought onto the screen and clicked there.
class DockNarrowScreenX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), 800);
    }

    void everyControlCanBeReached_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("overflow");
        QTest::addColumn<QString>("alignment");
        QTest::addColumn<double>("edgeGap");
        QTest::addColumn<bool>("compositor");

        const QStringList many = everyday + everyday + QStringList { u"todayClock"_s, u"cpu"_s };
        // The row scrolls inside a dock as wide as the screen allows.
        QTest::newRow("centred, scrolling") << everyday << u"scroll"_s << u"center"_s << 8.0 << false;
        QTest::newRow("centred, many widgets") << many << u"scroll"_s << u"center"_s << 8.0 << false;
        // The dock shrinks to the screen.
        QTest::newRow("centred, fitted") << many << u"fit"_s << u"center"_s << 8.0 << false;
        // A gap wider than the screen leaves room for.
        QTest::newRow("at the left, a wide gap") << everyday << u"scroll"_s << u"left"_s << 60.0 << false;
        QTest::newRow("at the right, a wide gap") << many << u"scroll"_s << u"right"_s << 60.0 << false;
        QTest::newRow("at the right, a wide gap, fitted")
            << everyday << u"fit"_s << u"right"_s << 60.0 << false;
        // The window then reaches past the dock for its shadow.
        QTest::newRow("centred, under a compositor") << everyday << u"scroll"_s << u"center"_s << 8.0 << true;
        QTest::newRow("at the left, a wide gap, under a compositor")
            << everyday << u"scroll"_s << u"left"_s << 60.0 << true;
    }

    void everyControlCanBeReached()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QString, overflow);
        QFETCH(QString, alignment);
        QFETCH(double, edgeGap);
        QFETCH(bool, compositor);

        QProcess compositing;
        if (compositor) {
            compositing.setChildProcessModifier(XServer::dieWithParent);
            compositing.start(u"xcompmgr"_s, {});
            QVERIFY(compositing.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(Compositing::running(), 10000);
        }
        const auto stopCompositing = qScopeGuard([&] {
            compositing.terminate();
            compositing.waitForFinished();
            QTRY_VERIFY_WITH_TIMEOUT(!Compositing::running(), 10000);
        });

        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        configuration.profiles = { configuration.profiles.first() };
        configuration.profiles.first().widgets.clear();
        for (const QString &kind : std::as_const(kinds)) {
            configuration.profiles.first().widgets.append(DockWidget { QUuid::createUuid(), kind, kind, {} });
        }
        configuration.overflow = overflow;
        configuration.alignment = alignment;
        configuration.edgeGap = edgeGap;
        store.setConfig(configuration);
        X11ShownDocks docks(store);

        const QScreen *screen = QGuiApplication::primaryScreen();
        const double ratio = screen->devicePixelRatio();
        const QRectF screenPixels(QPointF(), QSizeF(screen->geometry().size()) * ratio);
        QTRY_VERIFY_WITH_TIMEOUT(docks.panel() && docks.panel()->isTranslucent() == compositor
                                     && docks.panel()->isVisible() && docks.panel()->container(),
                                 10000);
        const DockPanel &panel = *docks.panel();
        const auto *view = qobject_cast<const DockView *>(panel.container()->content());
        QVERIFY(view);
        QTRY_COMPARE(serverGeometry(panel), QRect(panel.geometry().topLeft() * ratio, panel.size() * ratio));
        // Where a control can be clicked: on the screen, in the window, outside the room for its
        // shadow.
        const QPointF room = QPointF(panel.frame().topLeft() - panel.geometry().topLeft()) * ratio;
        const QRectF reach = screenPixels.intersected(
            QRectF(QPointF(serverGeometry(panel).topLeft()) + room, QSizeF(panel.frame().size()) * ratio));
        const auto reached = [&](const QRectF &frame) {
            const QRectF shown = shownAt(panel, *view, frame, ratio);
            return std::pair(reach.contains(shown),
                             u"%1 to %2 of %3 to %4"_s.arg(shown.left())
                                 .arg(shown.right())
                                 .arg(reach.left())
                                 .arg(reach.right()));
        };

        // The whole dock shows...
        const QRectF surface = view->surfaceFrame();
        QVERIFY2(reached(surface).first, qPrintable(reached(surface).second));

        // ...and over its middle the wheel takes the row to its end...
        const QPoint over = shownAt(panel, *view, surface, ratio).center().toPoint();
        const int clicks
            = std::max(int(std::ceil((view->addButtonFrame().right() - view->viewWidth()) / 40)), 0) + 2;
        turnWheel(over, 5, clicks);
        QTRY_VERIFY2(reached(view->addButtonFrame()).first,
                     qPrintable(reached(view->addButtonFrame()).second));

        // ...and back to its start.
        turnWheel(over, 4, clicks);
        const QUuid first = store.config().profiles.first().widgets.first().id;
        QTRY_VERIFY2(reached(view->tileFrame(first)).first,
                     qPrintable(reached(view->tileFrame(first)).second));
    }
};

QTEST_MAIN(DockNarrowScreenX11Test)
#include "DockNarrowScreenX11Test.moc"
