#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <optional>
#include <thread>

class Clock;

// Answers later copies on the single-instance socket, one short line per request, on a thread
// of its own: the main thread may be busy or stuck (a session bus that never answers), and a
// later launch must still learn at once that a copy runs. Only peers of this user are served; a
// connection that sends no complete line in time is closed, and one beyond the limit takes the
// place of the connection held longest, so no client can make this copy hold descriptors without
// end, nor keep a later launch from being answered. With nothing connected the thread sleeps
// until a client comes.
class InstanceServer
{
public:
    // What a later copy asks of this one, besides who it is.
    enum class Request
    {
        // Come forward.
        activate,
        // Open a file (the path comes with it).
        open,
        quit,
    };

    struct Limits
    {
        // A connection is closed when this long passes without a complete line.
        std::chrono::milliseconds idle;
        // Connections held at once; a later one closes the one held longest.
        int connections;
    };
    static constexpr Limits standardLimits { std::chrono::seconds(5), 32 };
    // Requests and answers are single short lines.
    static constexpr qsizetype maxLine = 4096;

    // Handlers run on the server's thread (or on the caller of process()).
    struct Handlers
    {
        // This copy's identity line, without the line break.
        std::function<QByteArray()> identity;
        // An accepted activate, open or quit request, after its "ok" went out.
        std::function<void(Request request, const QString &path)> requested;
        // True once this copy is quitting: it then answers activate and open with "ending",
        // since it can no longer come forward or open anything. None: never.
        std::function<bool()> ending;
    };

    // Serves the listening socket `listener` (a bound, listening Unix socket), which it then
    // owns; times come from `clock`, on its monotonic time: setting the wall clock back must not
    // let a silent connection stay for as long.
    InstanceServer(int listener, Clock &clock, Handlers handlers, Limits limits = standardLimits);
    ~InstanceServer();

    InstanceServer(const InstanceServer &) = delete;
    InstanceServer &operator=(const InstanceServer &) = delete;

    // Serves on a thread of its own until destroyed.
    void start();

    // Handles whatever is ready, waiting up to `wait` for something to happen (less when a
    // connection's time runs out first). For tests that drive the server themselves.
    void process(std::chrono::milliseconds wait);
    int connectionCount() const { return int(m_connections.size()); }

private:
    struct Connection
    {
        int descriptor = -1;
        QByteArray pending;
        std::chrono::steady_clock::time_point deadline;
    };

    void run();
    // Waits up to `wait` (forever when empty) for the listener, the connections or a stop.
    void serveOnce(std::optional<std::chrono::milliseconds> wait);
    void acceptAll();
    // False when the connection is to be closed.
    bool readFrom(Connection &connection);
    bool answer(Connection &connection, const QByteArray &line);
    void closeExpired();

    int m_listener = -1;
    int m_wake[2] = { -1, -1 };
    Clock &m_clock;
    Handlers m_handlers;
    Limits m_limits;
    std::list<Connection> m_connections;
    // Set while accepting is paused for want of descriptors.
    std::optional<std::chrono::steady_clock::time_point> m_acceptPausedUntil;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};
