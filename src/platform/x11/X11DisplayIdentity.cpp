/*
 * Turns a Qt screen into a text identifier by finding the RandR connector behind it. output()
 * matches the screen's name against the server's monitors, then against its outputs, and reads the
 * connector's name and EDID; identifier() makes a UUID of the EDID or falls back to the name.
 * screenID() joins the two and compares the EDIDs of the other screens to learn whether one is
 * shared, while legacyScreenID() gives the bare connector number. No result is kept here, so each
 * call looks the connector up again.
 */
#include "platform/x11/X11DisplayIdentity.h"

#include "platform/DisplayIdentity.h"
#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUuid>
#include <xcb/randr.h>

using X11Support::reply;

namespace {

// Identifiers made from a monitor's EDID live in a namespace of their own.
const QUuid edidNamespace(0x6c0e2f41, 0x9b3d, 0x4f7a, 0x8e, 0x51, 0x2d, 0x77, 0xa4, 0x0b, 0xc3, 0x19);

// The extension data belongs to the connection and must not be freed, so it does not go through
// reply().
bool randrPresent(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_randr_id);
    return extension && extension->present;
}

// Gives an empty array when the atom, the property or its byte format is missing, which makes
// identifier() use the connector's name.
QByteArray edidOf(xcb_connection_t *c, xcb_randr_output_t output)
{
    const xcb_atom_t edid = X11Support::atom(c, "EDID");
    if (edid == XCB_ATOM_NONE) {
        return {};
    }
    // The length counts 32-bit units: 256 of them let up to 1024 bytes through, eight EDID blocks
    // of 128.
    const auto property = reply(xcb_randr_get_output_property_reply(
        c, xcb_randr_get_output_property(c, output, edid, XCB_ATOM_ANY, 0, 256, 0, 0), nullptr));
    if (!property || property->format != 8) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char *>(xcb_randr_get_output_property_data(property.get())),
                      xcb_randr_get_output_property_data_length(property.get()));
}

QString outputName(xcb_connection_t *c, xcb_randr_output_t output)
{
    const auto info = reply(
        xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME), nullptr));
    if (!info) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(xcb_randr_get_output_info_name(info.get())),
                             xcb_randr_get_output_info_name_length(info.get()));
}

// The connector behind a screen: the first output of the monitor Qt named the screen after, or
// the output of that name where the server has no monitors.
X11DisplayIdentity::Output outputOf(xcb_connection_t *c, const QScreen *screen)
{
    X11DisplayIdentity::Output found;
    if (!c || !screen || !randrPresent(c)) {
        return found;
    }
    const xcb_window_t root = X11Support::rootWindow(c);
    const QString wanted = screen->name();

    // The 1 asks for active monitors alone.
    const auto monitors = reply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (monitors) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            if (X11Support::atomName(c, it.data->name) != wanted) {
                continue;
            }
            // Where a monitor spans several outputs, the first one stands for it, with its name
            // and EDID.
            if (xcb_randr_monitor_info_outputs_length(it.data) > 0) {
                found.output = xcb_randr_monitor_info_outputs(it.data)[0];
                found.name = outputName(c, found.output);
            }
            // A monitor made without an output is known by its own name.
            if (found.name.isEmpty()) {
                found.name = wanted;
            }
            break;
        }
    }
    // Also reached when the server has monitors but none of them bears the screen's name.
    if (found.name.isEmpty()) {
        const auto resources = reply(xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, root), nullptr));
        if (resources) {
            const xcb_randr_output_t *outputs
                = xcb_randr_get_screen_resources_current_outputs(resources.get());
            const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
            for (int i = 0; i < count; ++i) {
                if (outputName(c, outputs[i]) == wanted) {
                    found.output = outputs[i];
                    found.name = wanted;
                    break;
                }
            }
        }
    }
    if (found.output != XCB_NONE) {
        found.edid = edidOf(c, found.output);
    }
    return found;
}

} // namespace

namespace X11DisplayIdentity {

Output output(const QScreen *screen)
{
    return outputOf(X11Support::qtConnection(), screen);
}

QString identifier(const Output &output, bool edidShared)
{
    if (output.edid.isEmpty()) {
        return output.name;
    }
    // Two monitors of one model without serial numbers carry the same EDID; their connectors
    // tell them apart.
    const QByteArray seed = edidShared ? output.edid + output.name.toUtf8() : output.edid;
    // A version 5 UUID is a hash of namespace and seed, so the same input gives the same
    // identifier in every run; another namespace or seed order would change it. With a shared
    // EDID, connectors DP-1 and DP-2 add their names to the seed and get two different UUIDs.
    return QUuid::createUuidV5(edidNamespace, seed).toString(QUuid::WithoutBraces).toUpper();
}

} // namespace X11DisplayIdentity

QString screenID(const QScreen *screen)
{
    if (!screen) {
        return {};
    }
    const X11DisplayIdentity::Output own = X11DisplayIdentity::output(screen);
    if (own.name.isEmpty()) {
        // Not on X11, or no RandR: Qt's name for the screen is all there is.
        return screen->name();
    }
    bool shared = false;
    // Two empty EDIDs would compare equal, though a screen without one is known by its name.
    if (!own.edid.isEmpty()) {
        for (const QScreen *other : QGuiApplication::screens()) {
            if (other != screen && X11DisplayIdentity::output(other).edid == own.edid) {
                shared = true;
                break;
            }
        }
    }
    return X11DisplayIdentity::identifier(own, shared);
}

// The connector's number in decimal; a screen without a connector gives "0", the value of
// XCB_NONE.
QString legacyScreenID(const QScreen *screen)
{
    return QString::number(X11DisplayIdentity::output(screen).output);
}
