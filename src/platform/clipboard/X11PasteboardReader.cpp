#include "platform/clipboard/X11PasteboardReader.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Support.h"

#include <cerrno>
#include <poll.h>
#include <xcb/xfixes.h>

using X11Support::reply;

namespace {

// How often a wait looks at the stop flag.
constexpr int stopCheckMilliseconds = 50;
// How long an incremental transfer still has to end once the stop flag turns true: its owner is
// freed when it sends quickly, and quitting waits on none for long.
constexpr int finishOnStopMilliseconds = 500;

uint8_t eventType(const xcb_generic_event_t *event)
{
    return event->response_type & ~0x80;
}

} // namespace

std::unique_ptr<X11PasteboardReader> X11PasteboardReader::connect(const QByteArray &display,
                                                                  const std::atomic_bool &stop,
                                                                  const QByteArray &selection)
{
    xcb_connection_t *const connection
        = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11PasteboardReader>(new X11PasteboardReader(connection, stop, selection));
}

X11PasteboardReader::X11PasteboardReader(xcb_connection_t *connection, const std::atomic_bool &stop,
                                         const QByteArray &selection)
    : m_connection(connection)
    , m_stop(stop)
{
    renewWindow();
    m_clipboard = intern(selection);
    m_property = intern("HALVORN_CLIPBOARD");
    m_targets = intern("TARGETS");
    m_incremental = intern("INCR");
    // Every change of hands from here on is told, the same owner taking the clipboard again
    // included; the owner asked for after the request is the one the reading starts with.
    const xcb_query_extension_reply_t *fixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (fixes && fixes->present
        && reply(xcb_xfixes_query_version_reply(
            m_connection,
            xcb_xfixes_query_version(m_connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr))) {
        m_ownerNotice = uint8_t(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_xfixes_select_selection_input(m_connection, root, m_clipboard,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    m_owner = currentOwner();
}

xcb_window_t X11PasteboardReader::currentOwner()
{
    const auto answer = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    return answer ? answer->owner : xcb_window_t(XCB_NONE);
}

void X11PasteboardReader::noteOwnerChange(const xcb_generic_event_t *event)
{
    if (m_ownerNotice != 0 && eventType(event) == m_ownerNotice) {
        m_ownerChanged = true;
    }
}

bool X11PasteboardReader::ownerChanged()
{
    // After the round trip every notice the server sent before it has arrived.
    const xcb_window_t owner = currentOwner();
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        noteOwnerChange(event);
        std::free(event);
    }
    return m_ownerChanged || owner != m_owner || xcb_connection_has_error(m_connection);
}

void X11PasteboardReader::renewWindow()
{
    if (m_window != XCB_NONE) {
        xcb_destroy_window(m_connection, m_window);
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // Property changes tell the steps of an incremental transfer.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection);
}

X11PasteboardReader::~X11PasteboardReader()
{
    xcb_destroy_window(m_connection, m_window);
    // The server may drop the last requests of a connection closed at once: a piece deleted just
    // before would then never be taken, and its owner would wait for that forever.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    xcb_disconnect(m_connection);
}

xcb_atom_t X11PasteboardReader::intern(const QByteArray &name, bool onlyIfExists)
{
    const auto answer = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, onlyIfExists, uint16_t(name.size()), name.constData()),
        nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<QByteArray> X11PasteboardReader::targets()
{
    xcb_atom_t type = XCB_NONE;
    const std::optional<QByteArray> bytes = convert(m_targets, 64 * 1024, &type).bytes;
    if (!bytes || type != XCB_ATOM_ATOM) {
        return {};
    }
    const auto *atoms = reinterpret_cast<const xcb_atom_t *>(bytes->constData());
    const qsizetype count = bytes->size() / qsizetype(sizeof(xcb_atom_t));
    QList<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        cookies.append(xcb_get_atom_name(m_connection, atoms[index]));
    }
    QList<QByteArray> names;
    for (const xcb_get_atom_name_cookie_t &cookie : std::as_const(cookies)) {
        if (const auto name = reply(xcb_get_atom_name_reply(m_connection, cookie, nullptr))) {
            names.append(
                QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
        }
    }
    return names;
}

PasteboardData X11PasteboardReader::read(const QByteArray &target, qsizetype limit)
{
    // A format nobody has named yet cannot be on offer.
    const xcb_atom_t atom = intern(target, true);
    if (atom == XCB_ATOM_NONE) {
        return {};
    }
    xcb_atom_t type = XCB_NONE;
    return convert(atom, limit, &type);
}

xcb_generic_event_t *X11PasteboardReader::waitFor(uint8_t responseType, QDeadlineTimer deadline,
                                                  bool heedStop)
{
    const int descriptor = xcb_get_file_descriptor(m_connection);
    while (!(heedStop && m_stop.load()) && !xcb_connection_has_error(m_connection)) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if (eventType(event) == responseType) {
                return event;
            }
            noteOwnerChange(event);
            std::free(event);
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            return nullptr;
        }
        pollfd waiting { descriptor, POLLIN, 0 };
        const int slice
            = left < 0 ? stopCheckMilliseconds : int(std::min<qint64>(left, stopCheckMilliseconds));
        if (::poll(&waiting, 1, slice) < 0 && errno != EINTR) {
            return nullptr;
        }
    }
    return nullptr;
}

PasteboardData X11PasteboardReader::convert(xcb_atom_t target, qsizetype limit, xcb_atom_t *type)
{
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    const QDeadlineTimer start(answerMilliseconds);
    xcb_selection_notify_event_t *notify = nullptr;
    while (true) {
        xcb_generic_event_t *event = waitFor(XCB_SELECTION_NOTIFY, start, true);
        if (!event) {
            return {};
        }
        auto *candidate = reinterpret_cast<xcb_selection_notify_event_t *>(event);
        // An answer to an earlier request that timed out is passed over.
        if (candidate->requestor == m_window && candidate->target == target) {
            notify = candidate;
            break;
        }
        std::free(event);
    }
    const bool refused = notify->property == XCB_ATOM_NONE;
    std::free(notify);
    if (refused) {
        return {};
    }

    // Its size first, so a format past the limit is never read.
    const auto header = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    if (!header) {
        return {};
    }
    *type = header->type;
    if (header->type == m_incremental) {
        PasteboardData bytes = receiveIncrementally(limit);
        if (!bytes.bytes) {
            // The owner may still be sending pieces: they go to a window that is gone, not into the
            // next reading.
            renewWindow();
        }
        return bytes;
    }
    if (qint64(header->bytes_after) > limit) {
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
        qCDebug(lcX11) << "A clipboard format was larger than its limit and was not read.";
        return PasteboardData::overLimit();
    }
    const auto whole = reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 1, m_window, m_property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, (header->bytes_after + 3) / 4),
                               nullptr));
    if (!whole) {
        return {};
    }
    // The value's length is already counted in bytes, whatever the format.
    return std::optional(QByteArray(static_cast<const char *>(xcb_get_property_value(whole.get())),
                                    xcb_get_property_value_length(whole.get())));
}

PasteboardData X11PasteboardReader::receiveIncrementally(qsizetype limit)
{
    // The announced size is a lower bound of what will come. Taking the announcement away starts
    // the transfer.
    const auto announcement = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    xcb_flush(m_connection);
    if (announcement && xcb_get_property_value_length(announcement.get()) >= 4
        && qint64(*static_cast<const uint32_t *>(xcb_get_property_value(announcement.get()))) > limit) {
        qCDebug(lcX11) << "A clipboard format was larger than its limit; the rest was not read.";
        dropIncrementally(std::nullopt);
        return PasteboardData::overLimit();
    }
    QByteArray bytes;
    while (true) {
        const std::optional<qint64> size = nextPiece(QDeadlineTimer(answerMilliseconds), true);
        if (!size) {
            // An owner whose piece did not come in time is not waiting for us; on stop it is.
            if (m_stop.load()) {
                dropIncrementally(std::nullopt);
            }
            return {};
        }
        if (*size == 0) {
            // The empty piece ends the transfer.
            xcb_delete_property(m_connection, m_window, m_property);
            xcb_flush(m_connection);
            return std::optional(bytes);
        }
        if (bytes.size() + *size > limit) {
            qCDebug(lcX11) << "A clipboard format was larger than its limit; the rest was not read.";
            dropIncrementally(size);
            return PasteboardData::overLimit();
        }
        const auto piece = reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 1, m_window, m_property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t((*size + 3) / 4)),
                                   nullptr));
        xcb_flush(m_connection);
        if (!piece) {
            dropIncrementally(size);
            return {};
        }
        bytes.append(static_cast<const char *>(xcb_get_property_value(piece.get())),
                     xcb_get_property_value_length(piece.get()));
    }
}

std::optional<qint64> X11PasteboardReader::nextPiece(QDeadlineTimer deadline, bool heedStop)
{
    while (true) {
        xcb_generic_event_t *event = waitFor(XCB_PROPERTY_NOTIFY, deadline, heedStop);
        if (!event) {
            return std::nullopt;
        }
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        const bool piece = change->window == m_window && change->atom == m_property
            && change->state == XCB_PROPERTY_NEW_VALUE;
        std::free(event);
        if (piece) {
            break;
        }
    }
    const auto header = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    if (!header) {
        return std::nullopt;
    }
    return qint64(header->bytes_after);
}

void X11PasteboardReader::dropIncrementally(std::optional<qint64> waiting)
{
    std::optional<QDeadlineTimer> stopping;
    std::optional<qint64> size = waiting;
    while (true) {
        if (size) {
            // Deleting the piece tells the owner that it was taken.
            xcb_delete_property(m_connection, m_window, m_property);
            xcb_flush(m_connection);
            if (*size == 0) {
                return;
            }
        }
        if (!stopping && m_stop.load()) {
            stopping = QDeadlineTimer(finishOnStopMilliseconds);
        }
        size = stopping ? nextPiece(*stopping, false) : nextPiece(QDeadlineTimer(answerMilliseconds), true);
        // A stop that came during the wait gives the owner its short time to finish.
        if (!size && (stopping || !m_stop.load())) {
            return;
        }
    }
}
