// The least a ticking dock can cost with Qt on this X server: a plain Qt window that wakes on
// every whole second, as the dock's seconds hand does, and (with "put") puts a 24 x 24 picture
// that changed on the window with one X request, as the dock puts the part of a tile that moved.
// Nothing else runs: no heartbeat, no painter, no store. benchmarks/dock-idle.sh --floor measures
// it beside the default dock.
// Usage: ticking_window [wake | put]
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const bool put = argc > 1 && std::strcmp(argv[1], "put") == 0;
    if (argc > 1 && !put && std::strcmp(argv[1], "wake") != 0) {
        std::fprintf(stderr, "usage: ticking_window [wake | put]\n");
        return 2;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Ticking Window"));
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.resize(400, 80);
    window.show();

    auto *const x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "ticking_window needs an X server\n");
        return 1;
    }
    xcb_connection_t *const connection = x11->connection();
    const auto drawable = xcb_window_t(window.winId());
    const xcb_gcontext_t context = xcb_generate_id(connection);
    xcb_create_gc(connection, context, drawable, 0, nullptr);
    xcb_get_geometry_reply_t *const geometry
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, drawable), nullptr);
    const uint8_t depth = geometry ? geometry->depth : 24;
    std::free(geometry);

    constexpr int side = 24;
    std::array<quint32, side * side> pixels {};
    int second = 0;
    QTimer beat;
    beat.setSingleShot(true);
    beat.setTimerType(Qt::PreciseTimer);
    const auto untilNextSecond = [] { return 1000 - int(QDateTime::currentMSecsSinceEpoch() % 1000); };
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (put) {
            // A line that moves on by a pixel each second.
            ++second;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    pixels[std::size_t(y * side + x)] = (x + second) % side == y ? 0xffd02020u : 0xff202020u;
                }
            }
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, context, side, side, 20, 20, 0,
                          depth, sizeof pixels, reinterpret_cast<const uint8_t *>(pixels.data()));
            xcb_flush(connection);
        }
        beat.start(untilNextSecond());
    });
    beat.start(untilNextSecond());
    return application.exec();
}
