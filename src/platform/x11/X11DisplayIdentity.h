#pragma once

#include <QByteArray>
#include <QString>
#include <xcb/xcb.h>

class QScreen;

// How a display's identifier is made from its connector.
namespace X11DisplayIdentity {

struct Output
{
    // The connector's number, XCB_NONE when the screen has none.
    uint32_t output = XCB_NONE;
    // The connector's name, or the monitor's for a monitor made without one.
    QString name;
    // The monitor's EDID, empty when the server has none for it.
    QByteArray edid;
};

// The connector behind one of Qt's screens; all empty off X11.
Output output(const QScreen *screen);

// A UUID made from the EDID, with the connector's name mixed in when another connected monitor
// carries the same EDID; the name alone without an EDID.
QString identifier(const Output &output, bool edidShared);

} // namespace X11DisplayIdentity
