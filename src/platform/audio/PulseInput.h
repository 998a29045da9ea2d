#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

struct pa_context;
struct pa_source_info;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

// One stream from the sound server's default input, on a connection of its own, as interleaved
// 32-bit float frames. Everything that may wait for the server happens on libpulse's own thread,
// so a server that hangs holds up nobody. A server that goes away once the input ran (it
// restarted, or crashed) is tried again, after a quarter of a second and then at most every four
// seconds, and the input goes on by itself once it answers; Qt Multimedia, which kept one
// connection for the whole program, never came back. Handlers are called on libpulse's thread,
// never after the input is destroyed.
class PulseInput
{
public:
    struct Handlers
    {
        // The input runs, with `channels` channels at `rate` frames a second; again after each
        // time it came back.
        std::function<void(int channels, int rate)> started;
        // Frames as they arrive, `channels` samples each.
        std::function<void(const float *frames, qsizetype count)> frames;
        // The input that ran stopped with the server; it is tried again until it runs.
        std::function<void()> away;
        // Before the input ever ran: the server has no input that records (none, or only the
        // monitor of an output), or cannot be reached. Nothing follows.
        std::function<void()> noInput;
        std::function<void()> unreachable;
    };
    // A fixed format for recording; without one, the input's own rate and channels, so that no
    // channel is mixed into another.
    struct Format
    {
        int rate = 0;
        int channels = 0;
    };

    PulseInput(Handlers handlers, std::optional<Format> format, qsizetype fragmentFrames);
    // Stops at once, whatever the server does.
    ~PulseInput();
    PulseInput(const PulseInput &) = delete;
    PulseInput &operator=(const PulseInput &) = delete;

    // Starts connecting on libpulse's thread; false when that thread could not start.
    bool start();

private:
    static void contextChanged(pa_context *context, void *self);
    static void sourceFound(pa_context *context, const pa_source_info *source, int last, void *self);
    static void streamChanged(pa_stream *stream, void *self);
    static void streamReadable(pa_stream *stream, size_t bytes, void *self);
    void connectToServer();
    void record(const pa_source_info &source);
    // The connection or the stream ended: let go of both and try again, or give up.
    void lost(bool noInput);
    void release();
    void scheduleConnect(qint64 afterMs);

    Handlers m_handlers;
    std::optional<Format> m_format;
    qsizetype m_fragmentFrames;
    int m_channels = 0;
    // The input ran once: from then on it is always tried again.
    bool m_ran = false;
    bool m_running = false;
    // The current attempt ended; the next due time lets go of it, and connects again when asked.
    bool m_over = false;
    bool m_reconnect = false;
    qint64 m_retryMs = 0;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_time_event *m_connect = nullptr;
};
