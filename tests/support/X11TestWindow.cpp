// Maps X11 windows with the properties a running app's windows carry, then waits until it is
// terminated. Used by the running-apps tests as a launched application.
//
//   x11-test-window --instance NAME --class NAME --title TEXT [--windows N] [--type normal|dialog]
//                   [--skip-taskbar] [--icon]

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

} // namespace

int main(int argc, char **argv)
{
    std::string instance = "x11-test-window";
    std::string className = "X11TestWindow";
    std::string title = "Test window";
    std::string type = "normal";
    int windows = 1;
    bool skipTaskbar = false;
    bool icon = false;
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

    for (int i = 0; i < windows; ++i) {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t background = screen->white_pixel;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 20 * i, 20 * i, 200, 120, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        setString(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        setString(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        xcb_ewmh_set_wm_name(&ewmh, window, static_cast<uint32_t>(title.size()), title.data());
        xcb_ewmh_set_wm_pid(&ewmh, window, static_cast<uint32_t>(getpid()));
        xcb_atom_t windowType
            = type == "dialog" ? ewmh._NET_WM_WINDOW_TYPE_DIALOG : ewmh._NET_WM_WINDOW_TYPE_NORMAL;
        xcb_ewmh_set_wm_window_type(&ewmh, window, 1, &windowType);
        if (skipTaskbar) {
            xcb_atom_t state = ewmh._NET_WM_STATE_SKIP_TASKBAR;
            xcb_ewmh_set_wm_state(&ewmh, window, 1, &state);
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
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        std::free(event);
    }
    xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(connection);
    return 0;
}
