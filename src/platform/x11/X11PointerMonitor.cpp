/*
 * Reports that the pointer moved, without saying where, and answers for its position on request.
 * The constructor checks XInput and subscribes; setActive() then switches raw motion events on the
 * root window on or off, and noteMotion() turns them into queued moved signals. position() asks
 * the server itself and needs neither XInput nor an active monitor.
 */
#include "platform/x11/X11PointerMonitor.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"

#include <QCursor>
#include <xcb/xinput.h>

using X11Support::reply;

X11PointerMonitor::X11PointerMonitor(X11Connection &x, QObject *parent)
    : PointerMonitor(parent)
    , m_x(x)
{
    if (!m_x.isConnected()) {
        qCInfo(lcX11) << "no X server: the pointer is not watched";
        return;
    }
    xcb_connection_t *const c = m_x.connection();
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_input_id);
    if (extension && extension->present) {
        // Raw events reach root windows also during other clients' grabs from version 2.1 on.
        const auto version
            = reply(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        // Version 2.2 is asked for, but an answer of 2.1 passes while 2.0 does not.
        m_xinput = version && (version->major_version > 2 || version->minor_version >= 1);
        m_opcode = extension->major_opcode;
    }
    if (!m_xinput) {
        qCWarning(lcX11) << "the X server offers no XInput 2.1: the docks cannot watch the pointer";
        return;
    }
    m_x.subscribe(XCB_GE_GENERIC, XCB_NONE, this, [this](const xcb_generic_event_t *event) {
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        // Several extensions can send generic events, so the type number means something only
        // together with the opcode.
        if (generic->extension == m_opcode && generic->event_type == XCB_INPUT_RAW_MOTION) {
            noteMotion();
        }
    });
    connect(&m_x, &X11Connection::lost, this,
            [] { qCWarning(lcX11) << "lost the X server: the pointer is no longer watched"; });
}

X11PointerMonitor::~X11PointerMonitor()
{
    if (m_active && isAvailable()) {
        select(false);
    }
}

bool X11PointerMonitor::isAvailable() const
{
    return m_xinput && m_x.isConnected();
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
    // The request reads the mask words straight after the header, so the two must be adjacent; the
    // 1 says that one 32-bit word follows. A zero mask ends the selection.
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, motion ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u };
    xcb_input_xi_select_events(m_x.connection(), m_x.root(), 1, &mask.head);
    m_x.flush();
}

void X11PointerMonitor::noteMotion()
{
    // A burst of motion is one report, made once the events read with it are handled.
    if (!m_active || m_motionPosted) {
        return;
    }
    m_motionPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so motion during its handling can post another report;
            // m_active is tested again because setActive(false) may have come in between.
            m_motionPosted = false;
            if (m_active) {
                Q_EMIT moved();
            }
        },
        Qt::QueuedConnection);
}

QPoint X11PointerMonitor::position() const
{
    if (!m_x.isConnected()) {
        return QCursor::pos();
    }
    xcb_connection_t *const c = m_x.connection();
    const auto pointer = reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x.root()), nullptr));
    if (!pointer) {
        return QCursor::pos();
    }
    return X11Support::toLogical(QPoint(pointer->root_x, pointer->root_y));
}
