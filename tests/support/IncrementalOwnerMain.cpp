// Owns the desktop clipboard with one format and sends it in pieces (X11's incremental transfer),
// as xclip does with a large copy, for the clipboard's reading tests:
//   incremental-owner [--announce] [--pause MILLISECONDS] FORMAT FILE
// The owner sends a piece only once the reader has taken the one before, however long that
// takes, and answers others only after it. Its announcement gives no size, as xclip's, or with
// --announce the whole size. --pause waits that long before the second piece. Prints
// "owned" once it owns the clipboard and "sending" once a reader has the first piece to take;
// ends when another program takes the clipboard.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace {

// Small enough that a copy of a few hundred kilobytes comes in several pieces.
constexpr size_t pieceBytes = 64 * 1024;

xcb_connection_t *connection = nullptr;
// Requests that came during a transfer, answered after it.
std::deque<xcb_selection_request_event_t> waiting;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *answer = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(answer);
    return value;
}

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void notify(const xcb_selection_request_event_t &request, xcb_atom_t property)
{
    xcb_selection_notify_event_t answer {};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request.time;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&answer));
    xcb_flush(connection);
}

// Waits for the reader to delete the property (take what it holds); false when this program
// lost the clipboard meanwhile.
bool taken(xcb_window_t requestor, xcb_atom_t property)
{
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & ~0x80;
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        const bool deleted = type == XCB_PROPERTY_NOTIFY && change->window == requestor
            && change->atom == property && change->state == XCB_PROPERTY_DELETE;
        if (deleted) {
            std::free(event);
            return true;
        }
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            return false;
        }
        if (type == XCB_SELECTION_REQUEST) {
            waiting.push_back(*reinterpret_cast<xcb_selection_request_event_t *>(event));
        }
        std::free(event);
    }
    return false;
}

// Sends the bytes in pieces; false when this program lost the clipboard meanwhile.
bool sendIncrementally(const xcb_selection_request_event_t &request, xcb_atom_t property, xcb_atom_t type,
                       const std::string &bytes, bool announce, int pauseMilliseconds)
{
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &events);
    const uint32_t size = announce ? uint32_t(bytes.size()) : 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atom("INCR"), 32, 1,
                        &size);
    notify(request, property);
    if (!taken(request.requestor, property)) {
        return false;
    }
    for (size_t offset = 0;; offset += pieceBytes) {
        if (offset == pieceBytes && pauseMilliseconds > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
        }
        const size_t length = offset < bytes.size() ? std::min(pieceBytes, bytes.size() - offset) : 0;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                            uint32_t(length), bytes.data() + std::min(offset, bytes.size()));
        xcb_flush(connection);
        if (offset == 0) {
            say("sending");
        }
        if (!taken(request.requestor, property)) {
            return false;
        }
        if (length == 0) {
            break;
        }
    }
    // What the reader's window hears from here on is not this program's business.
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    bool announce = false;
    int pauseMilliseconds = 0;
    int index = 1;
    for (; index < argc && std::strncmp(argv[index], "--", 2) == 0; ++index) {
        if (std::strcmp(argv[index], "--announce") == 0) {
            announce = true;
        } else if (std::strcmp(argv[index], "--pause") == 0 && index + 1 < argc) {
            pauseMilliseconds = std::atoi(argv[++index]);
        }
    }
    if (argc - index != 2) {
        std::fprintf(stderr, "usage: incremental-owner [--announce] [--pause MILLISECONDS] FORMAT FILE\n");
        return 2;
    }
    std::ifstream file(argv[index + 1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[index + 1]);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t format = atom(argv[index]);
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    if (!owned) {
        std::fprintf(stderr, "cannot own the clipboard\n");
        return 1;
    }
    say("owned");

    while (true) {
        if (waiting.empty()) {
            xcb_generic_event_t *event = xcb_wait_for_event(connection);
            if (!event) {
                return 1;
            }
            const uint8_t type = event->response_type & ~0x80;
            if (type == XCB_SELECTION_REQUEST) {
                waiting.push_back(*reinterpret_cast<xcb_selection_request_event_t *>(event));
            }
            std::free(event);
            if (type == XCB_SELECTION_CLEAR) {
                return 0;
            }
            continue;
        }
        const xcb_selection_request_event_t request = waiting.front();
        waiting.pop_front();
        // Old readers name no property: the target then stands for it.
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == targets) {
            const xcb_atom_t offered[] = { targets, format };
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                                32, 2, offered);
            notify(request, property);
        } else if (request.target == format) {
            if (!sendIncrementally(request, property, format, bytes, announce, pauseMilliseconds)) {
                return 0;
            }
        } else {
            notify(request, XCB_ATOM_NONE);
        }
    }
}
