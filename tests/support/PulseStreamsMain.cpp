// A program with playback streams of its own on the sound server, as a player would have:
//   pulse-streams CLIENT_NAME
// Each line on its input adds a stream: "play [LEVEL]" one that plays (silence), at LEVEL or,
// without one, at the level the server chooses (its memory of the app's last stream, else full),
// "pause" one that its player corked; "cork" corks every stream. Prints "ready" once a new stream is on the
// server, "corked" once the server corked them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pulse/mainloop.h>
#include <pulse/pulseaudio.h>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

pa_context *context = nullptr;
std::string pending;
std::vector<pa_stream *> streams;

void streamState(pa_stream *stream, void *)
{
    if (pa_stream_get_state(stream) == PA_STREAM_READY) {
        std::puts("ready");
        std::fflush(stdout);
    } else if (pa_stream_get_state(stream) == PA_STREAM_FAILED) {
        std::exit(3);
    }
}

void addStream(const std::string &line)
{
    if (line == "cork") {
        for (pa_stream *stream : streams) {
            pa_operation_unref(pa_stream_cork(
                stream, 1,
                [](pa_stream *, int, void *) {
                    std::puts("corked");
                    std::fflush(stdout);
                },
                nullptr));
        }
        return;
    }
    const pa_sample_spec spec { PA_SAMPLE_S16LE, 44100, 2 };
    pa_stream *stream = pa_stream_new(context, "stream", &spec, nullptr);
    pa_stream_set_state_callback(stream, streamState, nullptr);
    streams.push_back(stream);
    const bool paused = line.rfind("pause", 0) == 0;
    pa_cvolume volume;
    pa_cvolume_set(&volume, 2, PA_VOLUME_NORM);
    const bool leveled = !paused && line.size() > 5;
    if (leveled) {
        pa_cvolume_set(&volume, 2, pa_volume_t(std::strtoul(line.c_str() + 5, nullptr, 10)));
    }
    pa_stream_connect_playback(stream, nullptr, nullptr, paused ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS,
                               leveled || paused ? &volume : nullptr, nullptr);
}

void input(pa_mainloop_api *api, pa_io_event *event, int fd, pa_io_event_flags_t, void *)
{
    char buffer[256];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) {
        api->io_free(event);
        return;
    }
    pending.append(buffer, size_t(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        addStream(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: pulse-streams CLIENT_NAME\n", stderr);
        return 2;
    }
    pa_mainloop *loop = pa_mainloop_new();
    pa_mainloop_api *api = pa_mainloop_get_api(loop);
    context = pa_context_new(api, argv[1]);
    pa_context_set_state_callback(
        context,
        [](pa_context *c, void *data) {
            if (pa_context_get_state(c) == PA_CONTEXT_READY) {
                auto *mainloopApi = static_cast<pa_mainloop_api *>(data);
                mainloopApi->io_new(mainloopApi, 0, PA_IO_EVENT_INPUT, input, nullptr);
            } else if (pa_context_get_state(c) == PA_CONTEXT_FAILED || pa_context_get_state(c) == PA_CONTEXT_TERMINATED) {
                std::exit(3);
            }
        },
        api);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return 3;
    }
    int result = 0;
    pa_mainloop_run(loop, &result);
    return result;
}
