#include "platform/x11/X11PointerMonitor.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Support.h"

#include <QCursor>
#include <QSocketNotifier>
#include <xcb/xinput.h>

using X11Support::reply;

struct X11PointerMonitor::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    uint8_t opcode = 0;
    bool xinput = false;

    ~Connection()
    {
        if (connection) {
            xcb_disconnect(connection);
        }
    }
};

X11PointerMonitor::X11PointerMonitor(const QString &display, QObject *parent)
    : PointerMonitor(parent)
    , m_x(std::make_unique<Connection>())
{
    const QByteArray name = display.toLocal8Bit();
    m_x->connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (xcb_connection_has_error(m_x->connection)) {
        qCInfo(lcPlatform) << "no X server: the pointer is not watched";
        return;
    }
    m_x->root = X11Support::rootWindow(m_x->connection);
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_x->connection, &xcb_input_id);
    if (extension && extension->present) {
        // Raw events reach root windows also during other clients' grabs from version 2.1 on.
        const auto version = reply(xcb_input_xi_query_version_reply(
            m_x->connection, xcb_input_xi_query_version(m_x->connection, 2, 2), nullptr));
        m_x->xinput = version && (version->major_version > 2 || version->minor_version >= 1);
        m_x->opcode = extension->major_opcode;
    }
    if (!m_x->xinput) {
        qCWarning(lcPlatform) << "the X server offers no XInput 2.1: the docks cannot watch the pointer";
        return;
    }
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_x->connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11PointerMonitor::readEvents);
}

X11PointerMonitor::~X11PointerMonitor() = default;

bool X11PointerMonitor::isAvailable() const
{
    return m_x->xinput && !xcb_connection_has_error(m_x->connection);
}

void X11PointerMonitor::setActive(bool active)
{
    if (active == m_active) {
        return;
    }
    m_active = active;
    if (isAvailable()) {
        select(active);
    }
}

void X11PointerMonitor::select(bool motion)
{
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, motion ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u };
    xcb_input_xi_select_events(m_x->connection, m_x->root, 1, &mask.head);
    xcb_flush(m_x->connection);
}

QPoint X11PointerMonitor::position() const
{
    if (xcb_connection_has_error(m_x->connection)) {
        return QCursor::pos();
    }
    const auto pointer = reply(
        xcb_query_pointer_reply(m_x->connection, xcb_query_pointer(m_x->connection, m_x->root), nullptr));
    if (!pointer) {
        return QCursor::pos();
    }
    return X11Support::toLogical(QPoint(pointer->root_x, pointer->root_y));
}

void X11PointerMonitor::readEvents()
{
    const auto isMotion = [this](const xcb_generic_event_t *event) {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) {
            return false;
        }
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        return generic->extension == m_x->opcode && generic->event_type == XCB_INPUT_RAW_MOTION;
    };
    bool moved = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x->connection)) {
        moved = isMotion(reply(event).get()) || moved;
    }
    if (xcb_connection_has_error(m_x->connection)) {
        qCWarning(lcPlatform) << "lost the X server: the pointer is no longer watched";
        m_notifier->setEnabled(false);
        return;
    }
    while (moved && m_active) {
        Q_EMIT this->moved();
        // A position read while handling the signal may have queued further motion without the
        // socket showing it.
        moved = false;
        while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_x->connection)) {
            moved = isMotion(reply(event).get()) || moved;
        }
    }
}
