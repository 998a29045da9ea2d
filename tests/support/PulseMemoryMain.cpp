// What the sound server remembers for an app's next stream (its stream restore), which pactl
// does not show:
//   pulse-memory NAME
// Prints the entry filed under NAME as "volume V1 V2...", "device NAME" (empty when none) and
// "mute yes|no" lines, or "none" when there is none; exits 3 when the server cannot tell.
#include <cstdio>
#include <cstring>
#include <pulse/ext-stream-restore.h>
#include <pulse/mainloop.h>
#include <pulse/pulseaudio.h>

namespace {

const char *wanted = nullptr;
bool found = false;

void entry(pa_context *, const pa_ext_stream_restore_info *info, int eol, void *data)
{
    auto *loop = static_cast<pa_mainloop *>(data);
    if (eol < 0) {
        pa_mainloop_quit(loop, 3);
        return;
    }
    if (eol > 0) {
        if (!found) {
            std::puts("none");
        }
        pa_mainloop_quit(loop, 0);
        return;
    }
    if (!info->name || std::strcmp(info->name, wanted) != 0) {
        return;
    }
    found = true;
    std::fputs("volume", stdout);
    for (unsigned channel = 0; channel < info->volume.channels; ++channel) {
        std::printf(" %u", info->volume.values[channel]);
    }
    std::printf("\ndevice %s\nmute %s\n", info->device ? info->device : "", info->mute ? "yes" : "no");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: pulse-memory NAME\n", stderr);
        return 2;
    }
    wanted = argv[1];
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "pulse-memory");
    pa_context_set_state_callback(
        context,
        [](pa_context *c, void *data) {
            auto *mainloop = static_cast<pa_mainloop *>(data);
            if (pa_context_get_state(c) == PA_CONTEXT_READY) {
                pa_operation *reading = pa_ext_stream_restore_read(c, entry, mainloop);
                if (reading) {
                    pa_operation_unref(reading);
                } else {
                    pa_mainloop_quit(mainloop, 3);
                }
            } else if (pa_context_get_state(c) == PA_CONTEXT_FAILED || pa_context_get_state(c) == PA_CONTEXT_TERMINATED) {
                pa_mainloop_quit(mainloop, 3);
            }
        },
        loop);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return 3;
    }
    int result = 0;
    pa_mainloop_run(loop, &result);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return result;
}
