#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// One stream of interleaved stereo 32-bit float to the sound server's default output, on a
// connection of its own made when it starts. Qt Multimedia's one shared connection tries to come
// back only once, three seconds after the server went, and never when the thread that first used
// it has ended: after a restart of the server its sounds stayed silent until the program was
// started again. A connection of each sound's own reaches whichever server runs when it starts.
// The source is read on libpulse's own thread while it plays.
class PulseOutput
{
public:
    // `started` is called once the server took the stream. `failed` is called once, with the
    // sentence for the user, when the server cannot be reached or the stream ends (on libpulse's
    // thread, or on the caller's while it starts); nothing is read from the source after it. A
    // source that ends (a read gives -1) is played out, and then `ended` is called.
    PulseOutput(QIODevice *source, int rate, std::function<void()> started,
                std::function<void(const QString &sentence)> failed, std::function<void()> ended = {});
    // Stops at once, whatever the server does: nothing here waits for its answer.
    ~PulseOutput();
    PulseOutput(const PulseOutput &) = delete;
    PulseOutput &operator=(const PulseOutput &) = delete;

    // Connects, and plays once the server answers.
    void start();

private:
    static void contextChanged(pa_context *context, void *self);
    static void streamChanged(pa_stream *stream, void *self);
    static void streamWants(pa_stream *stream, size_t bytes, void *self);
    void play();
    void fail(const QString &sentence);
    // The source ended: what the server holds plays out, then `ended`.
    void drain(pa_stream *stream);

    QIODevice *m_source;
    const int m_rate;
    std::function<void()> m_started;
    std::function<void(const QString &)> m_failed;
    std::function<void()> m_ended;
    // The server took the stream: an end from now on stops a sound that played.
    bool m_playing = false;
    bool m_done = false;
    bool m_draining = false;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
};
