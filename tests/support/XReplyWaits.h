#pragma once

#include <xcb/xcb.h>

// Counts the replies of the X server that the thread which made it waits for, on any connection
// but Qt's own: every reply of a request goes through libxcb's xcb_wait_for_reply (and
// xcb_wait_for_reply64, xcb_request_check), which this test program puts itself in front of.
// Each is a round trip the thread may be held in, however soon the reply came.
class XReplyWaits
{
public:
    XReplyWaits();
    ~XReplyWaits();

    XReplyWaits(const XReplyWaits &) = delete;
    XReplyWaits &operator=(const XReplyWaits &) = delete;

    int count() const;
};
