#include "platform/x11/X11Support.h"
#include "support/TestStore.h"
#include "support/X11ShownDocks.h"
#include "support/XTools.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;

// The server starts at 1600 × 1200, the largest size its one output takes; this mode is added to
// it.
const QString small = u"1280x720"_s;
const QString large = u"1600x1200"_s;

QString strut(const DockPanel &panel)
{
    return run(u"xprop"_s, { u"-id"_s, QString::number(panel.winId()), u"_NET_WM_STRUT_PARTIAL"_s })
        .trimmed();
}

QString workArea()
{
    return run(u"xprop"_s, { u"-root"_s, u"_NET_WORKAREA"_s }).trimmed();
}

QSize rootSize()
{
    const QString out = run(u"xdpyinfo"_s, {});
    const QRegularExpressionMatch match
        = QRegularExpression(u"dimensions:\\s+(\\d+)x(\\d+) pixels"_s).match(out);
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

// The output shows `mode` and the desktop is `desktop` large (the mode's size when empty), as
// xrandr makes it.
void setSize(const QString &mode, const QString &desktop = {})
{
    run(u"xrandr"_s,
        { u"--output"_s, u"screen"_s, u"--mode"_s, mode, u"--fb"_s, desktop.isEmpty() ? mode : desktop });
    const QStringList fb = (desktop.isEmpty() ? mode : desktop).split(u'x');
    QTRY_COMPARE(rootSize(), QSize(fb.at(0).toInt(), fb.at(1).toInt()));
    const QStringList shown = mode.split(u'x');
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->geometry().size(),
                              QSize(shown.at(0).toInt(), shown.at(1).toInt()), 10000);
}

// A store whose empty dock is fixed at the bottom left, 110 × 84, reserving its band or not.
void prepare(AppStore &store, bool reserveSpace)
{
    DockConfiguration configuration = store.config();
    for (DockProfile &profile : configuration.profiles) {
        profile.widgets.clear();
    }
    configuration.alignment = u"left"_s;
    DesktopOptions options;
    options.reserveSpace = reserveSpace;
    configuration.setDesktopOptions(options);
    store.setConfig(configuration);
}

// Another program's panel along the bottom of the desktop, reserving its edge in the older form
// of four numbers, as some panels still do.
class OtherPanel
{
public:
    explicit OtherPanel(uint32_t bottom)
        : m_connection(xcb_connect(nullptr, nullptr), xcb_disconnect)
    {
        xcb_connection_t *const c = m_connection.get();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, uint16_t(bottom), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = X11Support::atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, X11Support::atom(c, "_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        const uint32_t strut[] = { 0, 0, 0, bottom };
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, X11Support::atom(c, "_NET_WM_STRUT"),
                            XCB_ATOM_CARDINAL, 32, 4, strut);
        const uint32_t allDesktops = 0xFFFFFFFF;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, X11Support::atom(c, "_NET_WM_DESKTOP"),
                            XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
        xcb_map_window(c, window);
        xcb_flush(c);
    }

private:
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> m_connection;
};

} // namespace

// A fixed dock at the bottom that reserves its band, on a screen whose size RANDR changes.
class DockScreenSizeX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QCOMPARE(rootSize(), QSize(1600, 1200));
        run(u"xrandr"_s,
            { u"--newmode"_s, small, u"74.25"_s, u"1280"_s, u"1390"_s, u"1430"_s, u"1650"_s, u"720"_s,
              u"725"_s, u"730"_s, u"750"_s });
        run(u"xrandr"_s, { u"--addmode"_s, u"screen"_s, small });
    }

    void cleanup() { setSize(large); }

    void theReservationFollowsTheScreensSize_data()
    {
        QTest::addColumn<QString>("startMode");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("strut");
        QTest::addColumn<QString>("workArea");

        // An empty dock 110 × 84 at the left, 8 from the edges; windows keep 8 clear of it.
        QTest::newRow("shrunk") << large << small << QString() << u"0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 8, 117"_s
                                << u"0, 0, 1280, 620"_s;
        QTest::newRow("grown") << small << large << QString() << u"0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 8, 117"_s
                               << u"0, 0, 1600, 1100"_s;
        // The monitor keeps its size on a larger desktop: the band is measured from the
        // desktop's bottom edge, below the monitor.
        QTest::newRow("the desktop grown past the monitor")
            << small << small << large << u"0, 0, 0, 580, 0, 0, 0, 0, 0, 0, 8, 117"_s << QString();
    }

    void theReservationFollowsTheScreensSize()
    {
        QFETCH(QString, startMode);
        QFETCH(QString, mode);
        QFETCH(QString, desktop);
        QFETCH(QString, strut);
        QFETCH(QString, workArea);
        setSize(startMode);
        TestStore test;
        AppStore &store = test.create();
        prepare(store, true);
        X11ShownDocks docks(store);
        QTRY_VERIFY(docks.panel() && docks.panel()->isVisible());
        QTRY_COMPARE(::strut(*docks.panel()),
                     u"_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 8, 117"_s);

        setSize(mode, desktop);
        // Laid out again for the monitor, 8 above its bottom edge.
        const int height = mode.split(u'x').at(1).toInt();
        QTRY_COMPARE(docks.panel()->geometry(), QRect(8, height - 8 - 84, 110, 84));
        QTRY_COMPARE_WITH_TIMEOUT(::strut(*docks.panel()), u"_NET_WM_STRUT_PARTIAL(CARDINAL) = "_s + strut,
                                  10000);
        if (!workArea.isEmpty()) {
            QTRY_VERIFY2_WITH_TIMEOUT(::workArea().endsWith(workArea), qPrintable(::workArea()), 10000);
        }
    }

    // The room another program's panel keeps is measured from the desktop's edge as it is now.
    void otherPanelsAreMeasuredOnTheDesktopAsItIs()
    {
        OtherPanel panel(40);
        QTRY_VERIFY2_WITH_TIMEOUT(workArea().endsWith(u"0, 0, 1600, 1160"_s), qPrintable(workArea()), 10000);
        TestStore test;
        AppStore &store = test.create();
        prepare(store, false);
        X11ShownDocks docks(store);
        QTRY_VERIFY(docks.panel() && docks.panel()->isVisible());
        QTRY_COMPARE(docks.panel()->geometry(), QRect(8, 1200 - 40 - 8 - 84, 110, 84));

        setSize(small);
        QTRY_COMPARE_WITH_TIMEOUT(docks.panel()->geometry(), QRect(8, 720 - 40 - 8 - 84, 110, 84), 10000);
    }
};

QTEST_MAIN(DockScreenSizeX11Test)
#include "DockScreenSizeX11Test.moc"
