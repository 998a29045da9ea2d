// Maps X11 windows with the properties a running app's windows carry, then waits until it is
// terminated. Used by the running-apps tests as a launched application.
//
//   x11-test-window --instance NAME --class NAME --title TEXT [--windows N] [--type normal|dialog|desktop]
//                   [--skip-taskbar] [--icon] [--size WxH] [--undecorated] [--video X,Y,W,H]
//                   [--playing] [--fullscreen] [--no-pid] [--closable] [--untitled]
//
// --video paints a dark grey window with a picture of four quadrants in the rectangle: red top
// left, green top right, blue bottom left, yellow bottom right. --playing makes the picture move
// like a video: ten times a second every quadrant takes the next of seven shades of its colour
// (seven, so that pictures taken at any steady pace rarely see the same shade twice in a row),
// while the grey around it stays still. Once a window's picture is first on the screen, it prints
// "painted" and the window's id on a line of its own. --fullscreen asks the window manager for full screen.
// --no-pid leaves _NET_WM_PID out, as some older toolkits and remote clients do. --closable takes
// the window manager's requests to close a window (WM_DELETE_WINDOW) and then destroys it.
// --untitled leaves both names out (_NET_WM_NAME and WM_NAME); "--title ''" sets them empty.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

void setString(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
               const std::string &value)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<uint32_t>(value.size()), value.data());
}

// A square icon of one colour, in the layout of _NET_WM_ICON.
void appendIcon(std::vector<uint32_t> &data, uint32_t size, uint32_t argb)
{
    data.push_back(size);
    data.push_back(size);
    data.insert(data.end(), size_t(size) * size, argb);
}

// The picture --video paints: the quadrants' colours, as 24-bit pixels.
constexpr uint32_t videoBackground = 0x303030;
constexpr uint32_t videoQuadrants[4] = { 0xff0000, 0x00ff00, 0x0000ff, 0xffff00 };

void fill(xcb_connection_t *connection, xcb_window_t window, xcb_gcontext_t gc, uint32_t colour,
          xcb_rectangle_t area)
{
    xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &colour);
    xcb_poly_fill_rectangle(connection, window, gc, 1, &area);
}

// A colour with each channel at (16 - shade)/16 of its strength.
uint32_t shaded(uint32_t colour, int shade)
{
    const uint32_t part = uint32_t(16 - shade);
    return (((colour >> 16 & 0xff) * part / 16) << 16) | (((colour >> 8 & 0xff) * part / 16) << 8)
        | ((colour & 0xff) * part / 16);
}

void paintVideo(xcb_connection_t *connection, xcb_window_t window, xcb_gcontext_t gc, const int video[4],
                int shade)
{
    fill(connection, window, gc, videoBackground, { 0, 0, 4096, 4096 });
    const int16_t halfWidth = int16_t(video[2] / 2);
    const int16_t halfHeight = int16_t(video[3] / 2);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const auto x = int16_t(video[0] + (quadrant % 2) * halfWidth);
        const auto y = int16_t(video[1] + (quadrant / 2) * halfHeight);
        fill(connection, window, gc, shaded(videoQuadrants[quadrant], shade),
             { x, y, uint16_t(halfWidth), uint16_t(halfHeight) });
    }
    xcb_flush(connection);
}

} // namespace

int main(int argc, char **argv)
{
    std::string instance = "x11-test-window";
    std::string className = "X11TestWindow";
    std::string title = "Test window";
    bool untitled = false;
    std::string type = "normal";
    int windows = 1;
    bool skipTaskbar = false;
    bool icon = false;
    bool undecorated = false;
    uint16_t width = 200;
    uint16_t height = 120;
    int video[4] = { 0, 0, 0, 0 };
    bool painted = false;
    bool playing = false;
    bool fullScreen = false;
    bool withPid = true;
    bool closable = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--instance" && hasValue) {
            instance = argv[++i];
        } else if (argument == "--class" && hasValue) {
            className = argv[++i];
        } else if (argument == "--title" && hasValue) {
            title = argv[++i];
        } else if (argument == "--type" && hasValue) {
            type = argv[++i];
        } else if (argument == "--windows" && hasValue) {
            windows = std::atoi(argv[++i]);
        } else if (argument == "--skip-taskbar") {
            skipTaskbar = true;
        } else if (argument == "--icon") {
            icon = true;
        } else if (argument == "--undecorated") {
            undecorated = true;
        } else if (argument == "--size" && hasValue) {
            unsigned w = 0, h = 0;
            if (std::sscanf(argv[++i], "%ux%u", &w, &h) != 2 || w == 0 || h == 0 || w > 4096 || h > 4096) {
                return 2;
            }
            width = uint16_t(w);
            height = uint16_t(h);
        } else if (argument == "--video" && hasValue) {
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &video[0], &video[1], &video[2], &video[3]) != 4) {
                return 2;
            }
            painted = true;
        } else if (argument == "--playing") {
            playing = true;
        } else if (argument == "--fullscreen") {
            fullScreen = true;
        } else if (argument == "--untitled") {
            untitled = true;
        } else if (argument == "--no-pid") {
            withPid = false;
        } else if (argument == "--closable") {
            closable = true;
        } else {
            return 2;
        }
    }

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        return 1;
    }
    xcb_ewmh_connection_t ewmh;
    if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr)) {
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t *screen = screens.data;

    std::string wmClass = instance;
    wmClass.push_back('\0');
    wmClass += className;
    wmClass.push_back('\0');

    const auto intern = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    };
    const xcb_atom_t protocols = intern("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = intern("WM_DELETE_WINDOW");

    xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, screen->root, 0, nullptr);
    for (int i = 0; i < windows; ++i) {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t attributes[] = { painted ? videoBackground : screen->white_pixel,
                                        painted ? uint32_t(XCB_EVENT_MASK_EXPOSURE) : 0u };
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(20 * i),
                          int16_t(20 * i), width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, attributes);
        if (undecorated) {
            // Motif hints: the decorations field is given, and none are wanted.
            const uint32_t hints[5] = { 2, 0, 0, 0, 0 };
            const char name[] = "_MOTIF_WM_HINTS";
            xcb_intern_atom_reply_t *motif = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(sizeof name - 1), name), nullptr);
            if (motif) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motif->atom, motif->atom, 32,
                                    5, hints);
                std::free(motif);
            }
        }
        if (closable) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                                &deleteWindow);
        }
        setString(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        if (!untitled) {
            setString(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
            xcb_ewmh_set_wm_name(&ewmh, window, static_cast<uint32_t>(title.size()), title.data());
        }
        if (withPid) {
            xcb_ewmh_set_wm_pid(&ewmh, window, static_cast<uint32_t>(getpid()));
        }
        // A desktop window stands for the desktop a file manager draws under all others.
        xcb_atom_t windowType = ewmh._NET_WM_WINDOW_TYPE_NORMAL;
        if (type == "dialog") {
            windowType = ewmh._NET_WM_WINDOW_TYPE_DIALOG;
        } else if (type == "desktop") {
            windowType = ewmh._NET_WM_WINDOW_TYPE_DESKTOP;
        }
        xcb_ewmh_set_wm_window_type(&ewmh, window, 1, &windowType);
        std::vector<xcb_atom_t> states;
        if (skipTaskbar) {
            states.push_back(ewmh._NET_WM_STATE_SKIP_TASKBAR);
        }
        if (fullScreen) {
            states.push_back(ewmh._NET_WM_STATE_FULLSCREEN);
        }
        if (!states.empty()) {
            xcb_ewmh_set_wm_state(&ewmh, window, static_cast<uint32_t>(states.size()), states.data());
        }
        if (icon) {
            // Red below, green at and blue above the size the dock draws from.
            std::vector<uint32_t> data;
            appendIcon(data, 16, 0xffff0000);
            appendIcon(data, 64, 0xff00ff00);
            appendIcon(data, 128, 0xff0000ff);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, ewmh._NET_WM_ICON,
                                XCB_ATOM_CARDINAL, 32, static_cast<uint32_t>(data.size()), data.data());
        }
        xcb_map_window(connection, window);
    }
    xcb_flush(connection);

    // Runs until the test terminates it or the server goes away.
    std::vector<xcb_window_t> exposed;
    int shade = 0;
    pollfd connectionFd { xcb_get_file_descriptor(connection), POLLIN, 0 };
    for (;;) {
        if (playing && !exposed.empty() && ::poll(&connectionFd, 1, 100) == 0) {
            shade = (shade + 1) % 7;
            for (const xcb_window_t window : exposed) {
                paintVideo(connection, window, gc, video, shade);
            }
            continue;
        }
        xcb_generic_event_t *event
            = playing && !exposed.empty() ? xcb_poll_for_event(connection) : xcb_wait_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection)) {
                break;
            }
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (closable && message->type == protocols && message->data.data32[0] == deleteWindow) {
                xcb_destroy_window(connection, message->window);
                xcb_flush(connection);
            }
        }
        if (painted && (event->response_type & 0x7f) == XCB_EXPOSE) {
            const auto *expose = reinterpret_cast<const xcb_expose_event_t *>(event);
            if (expose->count == 0) {
                paintVideo(connection, expose->window, gc, video, shade);
                bool known = false;
                for (const xcb_window_t window : exposed) {
                    known = known || window == expose->window;
                }
                if (!known) {
                    exposed.push_back(expose->window);
                    // The answer to a request comes after the server drew what was asked before it.
                    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
                    std::printf("painted 0x%x\n", unsigned(expose->window));
                    std::fflush(stdout);
                }
            }
        }
        std::free(event);
    }
    xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(connection);
    return 0;
}
