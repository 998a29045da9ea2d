#include "platform/audio/PulseOutput.h"

#include "platform/audio/PulseClientName.h"
#include "platform/audio/SoundMedia.h"
#include "platform/audio/SoundServerModule.h"

#include <QLoggingCategory>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

// Defined here, as each module that plays sounds holds this file.
Q_LOGGING_CATEGORY(lcSounds, "halvorn.sounds")

namespace {

// A quarter of a second queued on the server: a sound in the background needs no quick start,
// and a busy machine must not leave the speakers silent while it catches up.
constexpr pa_usec_t queued = 250'000;

} // namespace

PulseOutput::PulseOutput(QIODevice *source, int rate, std::function<void()> started,
                         std::function<void(const QString &)> failed, std::function<void()> ended)
    : m_source(source)
    , m_rate(rate)
    , m_started(std::move(started))
    , m_failed(std::move(failed))
    , m_ended(std::move(ended))
{
}

PulseOutput::~PulseOutput()
{
    if (!m_loop) {
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    // Callbacks run with the lock held: once they are cleared none runs again.
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseOutput::start()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        fail(SoundMedia::couldNotStartSentence);
        return;
    }
    m_context = newHalvornPulseContext(pa_threaded_mainloop_get_api(m_loop));
    if (!m_context) {
        fail(SoundMedia::couldNotStartSentence);
        return;
    }
    pa_context_set_state_callback(m_context, &PulseOutput::contextChanged, this);
    // A server that cannot be reached may fail the connection here already, through its callback.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        qCInfo(lcSounds) << "No sound server:" << pa_strerror(pa_context_errno(m_context));
        fail(SoundMedia::couldNotStartSentence);
        return;
    }
    if (pa_threaded_mainloop_start(m_loop) != 0) {
        fail(SoundMedia::couldNotStartSentence);
    }
}

void PulseOutput::contextChanged(pa_context *context, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        SoundServerModule::noteReached();
        output->play();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        qCInfo(lcSounds) << "The sound server connection ended:" << pa_strerror(pa_context_errno(context));
        // A sound that played did start: it stopped because the server went.
        output->fail(output->m_playing ? SoundMedia::serverGoneSentence : SoundMedia::couldNotStartSentence);
        break;
    default:
        break;
    }
}

void PulseOutput::play()
{
    const pa_sample_spec format { PA_SAMPLE_FLOAT32LE, uint32_t(m_rate), 2 };
    m_stream = pa_stream_new(m_context, "Halvorn", &format, nullptr);
    if (!m_stream) {
        fail(SoundMedia::couldNotStartSentence);
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseOutput::streamChanged, this);
    pa_stream_set_write_callback(m_stream, &PulseOutput::streamWants, this);
    const auto unset = uint32_t(-1);
    const pa_buffer_attr buffer { unset, uint32_t(pa_usec_to_bytes(queued, &format)), unset, unset, unset };
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
        fail(SoundMedia::couldNotStartSentence);
    }
}

void PulseOutput::streamChanged(pa_stream *stream, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY && !output->m_playing && !output->m_done) {
        output->m_playing = true;
        output->m_started();
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        if (!output->m_playing) {
            output->fail(SoundMedia::couldNotStartSentence);
        } else {
            const bool serverThere = pa_context_get_state(output->m_context) == PA_CONTEXT_READY;
            output->fail(serverThere ? SoundMedia::endedByServerSentence : SoundMedia::serverGoneSentence);
        }
    }
}

void PulseOutput::streamWants(pa_stream *stream, size_t, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    // All the server can take: it asks again only once it has played its share, and it starts
    // playing only once most of a quarter of a second is queued, while one piece of the client's
    // memory holds less than that.
    while (!output->m_done && !output->m_draining) {
        size_t bytes = pa_stream_writable_size(stream);
        if (bytes == 0 || bytes == size_t(-1)) {
            return;
        }
        void *data = nullptr;
        if (pa_stream_begin_write(stream, &data, &bytes) < 0 || !data) {
            return;
        }
        // Whole frames only: both sides of the last one belong together.
        bytes -= bytes % (2 * sizeof(float));
        auto *bytesAt = static_cast<char *>(data);
        size_t filled = 0;
        bool ended = false;
        while (filled < bytes) {
            const qint64 read = output->m_source->read(bytesAt + filled, qint64(bytes - filled));
            ended = read < 0;
            if (read <= 0) {
                break;
            }
            filled += size_t(read);
        }
        if (filled == 0) {
            pa_stream_cancel_write(stream);
        } else if (pa_stream_write(stream, data, filled, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return;
        }
        if (ended) {
            output->drain(stream);
        }
        if (filled == 0) {
            return;
        }
    }
}

void PulseOutput::drain(pa_stream *stream)
{
    m_draining = true;
    pa_operation *draining = pa_stream_drain(
        stream,
        [](pa_stream *, int, void *self) {
            auto *output = static_cast<PulseOutput *>(self);
            if (!output->m_done) {
                output->m_done = true;
                if (output->m_ended) {
                    output->m_ended();
                }
            }
        },
        this);
    if (draining) {
        pa_operation_unref(draining);
    }
}

void PulseOutput::fail(const QString &sentence)
{
    if (m_done) {
        return;
    }
    m_done = true;
    if (m_stream) {
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    }
    m_failed(sentence);
}
