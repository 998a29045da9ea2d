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
#include <functional>
#include <memory>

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
    return QRect(XTools::serverOrigin(quint32(window.winId())), XTools::placeOf(window.winId()).size());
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

// A store's dock on the screen, and where the parts of its view show there, in pixels.
struct ShownDock
{
    TestStore test;
    std::unique_ptr<X11ShownDocks> docks;
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();

    explicit ShownDock(const std::function<void(DockConfiguration &)> &change)
    {
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        change(configuration);
        store.setConfig(configuration);
        docks = std::make_unique<X11ShownDocks>(store);
    }

    const DockPanel &panel() const { return *docks->panel(); }
    const DockView &view() const { return *qobject_cast<const DockView *>(panel().container()->content()); }

    // Shown, with or without an alpha channel, where the X server has it.
    bool ready(bool translucent) const
    {
        const DockPanel *shown = docks->panel();
        return shown && shown->isTranslucent() == translucent && shown->isVisible() && shown->container()
            && serverGeometry(*shown) == QRect(shown->geometry().topLeft() * ratio, shown->size() * ratio);
    }

    QRectF shown(const QRectF &frame) const { return shownAt(panel(), view(), frame, ratio); }

    // Whether a part can be clicked: on the screen, in the window, outside the room for its shadow.
    std::pair<bool, QString> reached(const QRectF &frame) const
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRectF screenPixels(QPointF(), QSizeF(screen->geometry().size()) * ratio);
        const QPointF room = QPointF(panel().frame().topLeft() - panel().geometry().topLeft()) * ratio;
        const QRectF reach = screenPixels.intersected(QRectF(
            QPointF(serverGeometry(panel()).topLeft()) + room, QSizeF(panel().frame().size()) * ratio));
        const QRectF at = shown(frame);
        return std::pair(
            reach.contains(at),
            u"%1 to %2 of %3 to %4"_s.arg(at.left()).arg(at.right()).arg(reach.left()).arg(reach.right()));
    }

    // Wheel clicks enough to scroll from one end of a strip reaching to `right` to the other.
    int clicksTo(double right) const
    {
        return std::max(int(std::ceil((right - view().viewWidth()) / 40)), 0) + 2;
    }
};

} // namespace

// A screen 800 points wide, at one pixel a point and, run again, at two: however the dock meets
// it, every tile, the add button and every profile tab can be brought onto the screen and
// clicked there.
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

        ShownDock dock([&](DockConfiguration &c) {
            c.profiles = { c.profiles.first() };
            c.profiles.first().widgets.clear();
            for (const QString &kind : std::as_const(kinds)) {
                c.profiles.first().widgets.append(DockWidget { QUuid::createUuid(), kind, kind, {} });
            }
            c.overflow = overflow;
            c.alignment = alignment;
            c.edgeGap = edgeGap;
        });
        QTRY_VERIFY_WITH_TIMEOUT(dock.ready(compositor), 10000);
        const DockView &view = dock.view();

        // The whole dock shows...
        const QRectF surface = view.surfaceFrame();
        QVERIFY2(dock.reached(surface).first, qPrintable(dock.reached(surface).second));

        // ...and over its middle the wheel takes the row to its end...
        const QPoint over = dock.shown(surface).center().toPoint();
        const int clicks = dock.clicksTo(view.addButtonFrame().right());
        turnWheel(over, 5, clicks);
        QTRY_VERIFY2(dock.reached(view.addButtonFrame()).first,
                     qPrintable(dock.reached(view.addButtonFrame()).second));

        // ...and back to its start.
        turnWheel(over, 4, clicks);
        const QUuid first = dock.test.store->config().profiles.first().widgets.first().id;
        QTRY_VERIFY2(dock.reached(view.tileFrame(first)).first,
                     qPrintable(dock.reached(view.tileFrame(first)).second));
    }

    // More profiles than the screen has room for: the dock cannot widen to show every tab, and
    // the wheel over the tabs brings each one onto the screen.
    void everyProfileTabCanBeReached()
    {
        ShownDock dock([](DockConfiguration &c) {
            c.profiles = { c.profiles.first() };
            for (const QString &kind : everyday) {
                c.profiles.first().widgets.append(DockWidget { QUuid::createUuid(), kind, kind, {} });
            }
            for (const QString &name :
                 { u"Work"_s, u"Evening"_s, u"Travel"_s, u"Music"_s, u"Writing"_s, u"Focus"_s, u"Weekend"_s,
                   u"Gaming"_s, u"Reading"_s, u"Meetings"_s, u"Studio"_s, u"Garden"_s, u"Kitchen"_s }) {
                c.profiles.append(DockProfile { QUuid::createUuid(), name, {} });
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(dock.ready(false), 10000);
        const DockView &view = dock.view();
        QVERIFY(view.tabs().last().right() > view.viewWidth());

        // The tabs show while the pointer is over the dock.
        const QPoint over = dock.shown(view.surfaceFrame()).center().toPoint();
        run(u"xdotool"_s, { u"mousemove"_s, QString::number(over.x()), QString::number(over.y()) });
        QTRY_VERIFY(view.tabsVisible());
        const QPoint overTabs(over.x(), dock.shown(view.tabFrame(0)).center().toPoint().y());
        const int clicks = dock.clicksTo(view.tabs().last().right());
        const qsizetype last = view.tabs().size() - 1;
        turnWheel(overTabs, 5, clicks);
        QTRY_VERIFY2(dock.reached(view.tabFrame(int(last))).first,
                     qPrintable(dock.reached(view.tabFrame(int(last))).second));

        turnWheel(overTabs, 4, clicks);
        QTRY_VERIFY2(dock.reached(view.tabFrame(0)).first, qPrintable(dock.reached(view.tabFrame(0)).second));
    }
};

QTEST_MAIN(DockNarrowScreenX11Test)
#include "DockNarrowScreenX11Test.moc"
