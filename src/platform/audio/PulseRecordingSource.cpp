/*
 * Asks the session's sound server for its sources over a private main loop and connection, and
 * reduces the answer to one of three results. The calling thread turns the loop itself: each round
 * checks the connection's state, asks for the list once the connection is ready, then waits for
 * events until the list ends, the connection breaks or the time is up. The list's callback writes
 * into a SourceSearch on the caller's stack, and the steps after the loop take everything down
 * before that result is read.
 */
#include "platform/audio/PulseRecordingSource.h"

#include "platform/audio/PulseClientName.h"
#include "platform/audio/SoundServerModule.h"

#include <QDeadlineTimer>
#include <QtGlobal>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace {

struct SourceSearch
{
    bool reached = false;
    bool done = false;
    bool found = false;
};

} // namespace

MicrophoneSearch pulseRecordingSource(int timeoutMs)
{
    // A main loop of its own: the question may be asked on any thread.
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop) {
        return MicrophoneSearch::noSoundServer;
    }
    pa_context *context = newHalvornPulseContext(pa_mainloop_get_api(loop));
    SourceSearch search;
    pa_operation *listing = nullptr;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!search.done && !deadline.hasExpired()) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                break;
            }
            // The state stays ready in later rounds, so a listing already under way keeps the
            // question from being asked again.
            if (state == PA_CONTEXT_READY && !listing) {
                SoundServerModule::noteReached();
                search.reached = true;
                listing = pa_context_get_source_info_list(
                    context,
                    [](pa_context *, const pa_source_info *source, int last, void *data) {
                        auto *found = static_cast<SourceSearch *>(data);
                        if (last != 0) {
                            // A positive value marks the end of the list and a negative one a
                            // failure; either way no more entries come.
                            found->done = true;
                        } else if (source && source->monitor_of_sink == PA_INVALID_INDEX) {
                            found->found = true;
                        }
                    },
                    &search);
                if (!listing) {
                    break;
                }
            }
            // The wait is given in microseconds and capped at 100 ms: with 250 ms left it is
            // 100000, with 30 ms left 30000.
            if (pa_mainloop_prepare(loop, int(qMin<qint64>(deadline.remainingTime(), 100)) * 1000) < 0
                || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0) {
                break;
            }
        }
    }
    if (listing) {
        // The callback holds a pointer to `search`, so a listing still open must not answer after
        // this function has returned.
        pa_operation_cancel(listing);
        pa_operation_unref(listing);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (search.found) {
        return MicrophoneSearch::found;
    }
    // A server that answered and then did not finish its list counts as one without a source.
    return search.reached ? MicrophoneSearch::noMicrophone : MicrophoneSearch::noSoundServer;
}
