/*
 * Each wrapper below hands its connection to a shared tally and then forwards the call unchanged
 * to the next definition of the same function. The tally is file-wide because these C entry points
 * receive no counter object; constructing one resets and arms it, destroying it disarms it, and
 * forwarding goes on either way.
 */
#include "support/XReplyWaits.h"

#include "platform/x11/X11Support.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

namespace {

// The thread counted, and how many replies it awaited; one counter at a time.
std::atomic<bool> counting { false };
pthread_t countedThread;
std::atomic<int> awaited { 0 };
std::atomic<xcb_connection_t *> excluded { nullptr };

void countOne(xcb_connection_t *connection)
{
    if (counting.load() && pthread_equal(pthread_self(), countedThread) && connection != excluded.load()) {
        ++awaited;
    }
}

template<typename Function>
Function *following(const char *name)
{
    // RTLD_NEXT searches only the objects loaded after this one, so a wrapper doesn't find itself
    // and recurse.
    return reinterpret_cast<Function *>(::dlsym(RTLD_NEXT, name));
}

} // namespace

XReplyWaits::XReplyWaits()
{
    countedThread = pthread_self();
    excluded = X11Support::qtConnection();
    awaited = 0;
    // Set last: countedThread isn't atomic, and countOne reads it only after seeing this flag
    // true.
    counting = true;
}

XReplyWaits::~XReplyWaits()
{
    counting = false;
}

int XReplyWaits::count() const
{
    return awaited.load();
}

// In front of libxcb's own: the program's and its libraries' calls reach these first.
extern "C" {

void *xcb_wait_for_reply(xcb_connection_t *c, unsigned int request, xcb_generic_error_t **e)
{
    // Static, so the lookup runs once, on the first call.
    static const auto next
        = following<void *(xcb_connection_t *, unsigned int, xcb_generic_error_t **)>("xcb_wait_for_reply");
    countOne(c);
    return next(c, request, e);
}

void *xcb_wait_for_reply64(xcb_connection_t *c, uint64_t request, xcb_generic_error_t **e)
{
    static const auto next
        = following<void *(xcb_connection_t *, uint64_t, xcb_generic_error_t **)>("xcb_wait_for_reply64");
    countOne(c);
    return next(c, request, e);
}

xcb_generic_error_t *xcb_request_check(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    static const auto next
        = following<xcb_generic_error_t *(xcb_connection_t *, xcb_void_cookie_t)>("xcb_request_check");
    countOne(c);
    return next(c, cookie);
}

} // extern "C"
