/*
 * Records from the server's default source through a chain of callbacks on libpulse's thread: a
 * timer event connects the context, the ready context looks up the source, the source opens a
 * stream, and the stream's data goes to the handlers. A step that fails ends in lost(), which
 * silences the attempt and sets the timer again, either to connect anew or only to clean up. The
 * timer's callback then releases the old stream and context. Once the thread runs, the members are
 * touched only there or with its lock held.
 */
#include "platform/audio/PulseInput.h"

#include "platform/audio/PulseClientName.h"
#include "platform/audio/SoundServerModule.h"

#include <algorithm>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace {

// The first wait before trying a lost server again, and the longest.
constexpr qint64 firstRetryMs = 250;
constexpr qint64 retryLimitMs = 4000;

} // namespace

PulseInput::PulseInput(Handlers handlers, std::optional<Format> format, qsizetype fragmentFrames)
    : m_handlers(std::move(handlers))
    , m_format(format)
    , m_fragmentFrames(fragmentFrames)
{
}

PulseInput::~PulseInput()
{
    if (!m_loop) {
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    // Callbacks run with the lock held: once they are cleared none runs again.
    release();
    if (m_connect) {
        pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
        api->time_free(m_connect);
        m_connect = nullptr;
    }
    // Stopping waits for the thread to finish, and the thread needs the lock for that, so the lock
    // has to be given up first.
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

bool PulseInput::start()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        return false;
    }
    // Even making the connection may wait (its settings are read from the X server too): it is
    // made on libpulse's thread.
    m_reconnect = true;
    // The thread does not run yet, so the timer can be set without the lock.
    scheduleConnect(0);
    return pa_threaded_mainloop_start(m_loop) == 0;
}

void PulseInput::scheduleConnect(qint64 afterMs)
{
    timeval when {};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(afterMs) * PA_USEC_PER_MSEC);
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    // One timer event serves every attempt; setting it again moves its due time, so two connects
    // are never pending at once.
    if (m_connect) {
        api->time_restart(m_connect, &when);
        return;
    }
    m_connect = api->time_new(
        api, &when,
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *self) {
            auto *input = static_cast<PulseInput *>(self);
            // What the last attempt left goes here, outside its own callbacks.
            input->release();
            if (input->m_reconnect) {
                input->connectToServer();
            }
        },
        this);
}

void PulseInput::connectToServer()
{
    // The previous attempt is released by now, so from here on a loss counts as this attempt's
    // own.
    m_over = false;
    m_context = newHalvornPulseContext(pa_threaded_mainloop_get_api(m_loop));
    if (!m_context) {
        lost(false);
        return;
    }
    pa_context_set_state_callback(m_context, &PulseInput::contextChanged, this);
    // A failure may reach contextChanged before this call returns; the second lost() then does
    // nothing. The flag keeps libpulse from starting a server itself.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        lost(false);
    }
}

void PulseInput::contextChanged(pa_context *context, void *self)
{
    auto *input = static_cast<PulseInput *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        SoundServerModule::noteReached();
        // The server resolves this name on each connection, so a default input changed in the
        // meantime is picked up on reconnecting. Letting go of the operation does not cancel it.
        if (pa_operation *finding
            = pa_context_get_source_info_by_name(context, "@DEFAULT_SOURCE@", &PulseInput::sourceFound, self)) {
            pa_operation_unref(finding);
        } else {
            input->lost(false);
        }
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        input->lost(false);
        break;
    default:
        break;
    }
}

void PulseInput::sourceFound(pa_context *, const pa_source_info *source, int last, void *self)
{
    auto *input = static_cast<PulseInput *>(self);
    // The lookup calls back once with the source and once more to mark the end, without one.
    // Neither may act on an attempt that is over or already has its stream.
    if (input->m_over || input->m_stream) {
        return;
    }
    if (last < 0) {
        // No default input at all.
        input->lost(true);
    } else if (source) {
        // An output's monitor is no microphone.
        if (source->monitor_of_sink != PA_INVALID_INDEX) {
            input->lost(true);
        } else {
            input->record(*source);
        }
    }
}

void PulseInput::record(const pa_source_info &source)
{
    pa_sample_spec format { PA_SAMPLE_FLOAT32LE, source.sample_spec.rate, source.sample_spec.channels };
    // With a fixed format the server converts the input's rate and channels to it.
    if (m_format) {
        format.rate = uint32_t(m_format->rate);
        format.channels = uint8_t(m_format->channels);
    }
    m_channels = format.channels;
    // The input's own channel map keeps each channel as it is.
    m_stream = pa_stream_new(m_context, "Halvorn", &format, m_format ? nullptr : &source.channel_map);
    if (!m_stream) {
        lost(false);
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseInput::streamChanged, this);
    pa_stream_set_read_callback(m_stream, &PulseInput::streamReadable, this);
    // All ones leaves a value to the server. Only the last field, the fragment size, is set: 480
    // stereo frames of 8 bytes make 3840 bytes.
    const auto unset = uint32_t(-1);
    const pa_buffer_attr buffer { unset, unset, unset, unset,
                                  uint32_t(m_fragmentFrames * qsizetype(pa_frame_size(&format))) };
    if (pa_stream_connect_record(m_stream, source.name, &buffer, PA_STREAM_ADJUST_LATENCY) < 0) {
        lost(false);
    }
}

void PulseInput::streamChanged(pa_stream *stream, void *self)
{
    auto *input = static_cast<PulseInput *>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        // Stays set for good, so that later losses lead to retries instead of giving up. Clearing
        // the wait below makes the next loss start from the shortest one again.
        input->m_ran = true;
        input->m_running = true;
        input->m_retryMs = 0;
        input->m_handlers.started(input->m_channels, int(pa_stream_get_sample_spec(stream)->rate));
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        input->lost(false);
        break;
    default:
        break;
    }
}

void PulseInput::streamReadable(pa_stream *stream, size_t, void *self)
{
    auto *input = static_cast<PulseInput *>(self);
    const size_t frameBytes = sizeof(float) * size_t(std::max(input->m_channels, 1));
    while (input->m_running) {
        const void *data = nullptr;
        size_t bytes = 0;
        // Zero bytes means the queue is empty, and then there is nothing to drop.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
            return;
        }
        // Without data: a hole in the input, skipped.
        if (data) {
            input->m_handlers.frames(static_cast<const float *>(data), qsizetype(bytes / frameBytes));
        }
        // Holes must be dropped as well, or the next peek would return the same one again.
        pa_stream_drop(stream);
    }
}

void PulseInput::lost(bool noInput)
{
    // One broken connection can be reported by the stream, the context and a failed call; only the
    // first report in an attempt counts.
    if (m_over) {
        return;
    }
    m_over = true;
    // Nothing of this attempt calls back any more; it is let go outside its callbacks.
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
    }
    const bool wasRunning = std::exchange(m_running, false);
    // An input that never ran gives up after one report. The timer is still set, at once, but with
    // m_reconnect false it only releases what is left.
    if (!m_ran) {
        m_reconnect = false;
        scheduleConnect(0);
        if (noInput) {
            m_handlers.noInput();
        } else {
            m_handlers.unreachable();
        }
        return;
    }
    // Retries that fail while the input is already away stay silent, so each interruption is
    // announced once.
    if (wasRunning) {
        m_handlers.away();
    }
    // The wait doubles up to the limit: 250, 500, 1000, 2000, then 4000 ms each time.
    m_retryMs = m_retryMs == 0 ? firstRetryMs : std::min(m_retryMs * 2, retryLimitMs);
    m_reconnect = true;
    scheduleConnect(m_retryMs);
}

// Callbacks are cleared before disconnecting, since disconnecting changes the state and would
// otherwise call lost(). Pointers are reset, so calling this again, or with nothing open, is
// harmless.
void PulseInput::release()
{
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_running = false;
}
