#include "platform/x11/X11DesktopColormap.h"

#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

const xcb_screen_t *screen()
{
    return xcb_setup_roots_iterator(xcb_get_setup(X11Support::qtConnection())).data;
}

struct Attributes
{
    xcb_visualid_t visual = 0;
    xcb_colormap_t colormap = 0;
};

Attributes attributesOf(const QWindow &window)
{
    xcb_connection_t *const c = X11Support::qtConnection();
    const auto reply = X11Support::reply(xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, xcb_window_t(window.winId())), nullptr));
    return reply ? Attributes { reply->visual, reply->colormap } : Attributes {};
}

QList<xcb_colormap_t> installedColormaps()
{
    xcb_connection_t *const c = X11Support::qtConnection();
    const auto reply = X11Support::reply(
        xcb_list_installed_colormaps_reply(c, xcb_list_installed_colormaps(c, screen()->root), nullptr));
    if (!reply) {
        return {};
    }
    const xcb_colormap_t *const maps = xcb_list_installed_colormaps_cmaps(reply.get());
    return QList<xcb_colormap_t>(maps, maps + xcb_list_installed_colormaps_cmaps_length(reply.get()));
}

} // namespace

class X11DesktopColormapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QVERIFY2(X11Support::hasArgbVisual(screen()), "the X server offers no visual of depth 32");
        QCoreApplication::instance()->installEventFilter(&m_colormap);
    }

    // The window manager installs the colormap of the window it focuses; the server then tells
    // every window on the colormap that goes, thousands on a busy desktop.
    void aFocusedWindowLeavesTheDesktopsColormapInstalled_data()
    {
        QTest::addColumn<bool>("alpha");
        QTest::newRow("the root window's visual") << false;
        // Its visual needs a colormap of its own; the default one would not even be taken.
        QTest::newRow("an alpha channel") << true;
    }

    void aFocusedWindowLeavesTheDesktopsColormapInstalled()
    {
        QFETCH(bool, alpha);
        QWindow window;
        window.setSurfaceType(QSurface::RasterSurface);
        if (alpha) {
            QSurfaceFormat format;
            format.setAlphaBufferSize(8);
            window.setFormat(format);
        }
        window.resize(200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const Attributes attributes = attributesOf(window);
        QVERIFY(attributes.colormap != XCB_NONE);
        QCOMPARE(attributes.visual == screen()->root_visual, !alpha);
        QCOMPARE(attributes.colormap == screen()->default_colormap, !alpha);
        if (!alpha) {
            // Once the window manager has installed the focused window's colormap, the desktop's
            // is still installed: they are one.
            QTRY_VERIFY(installedColormaps().contains(attributes.colormap));
            QVERIFY(installedColormaps().contains(screen()->default_colormap));
        }
    }

private:
    X11DesktopColormap m_colormap;
};

QTEST_MAIN(X11DesktopColormapTest)
#include "X11DesktopColormapTest.moc"
