/*
 * Marks a folder with fanotify so that opens of its files block, and answers them from a thread of
 * its own. That thread runs answer(), which sleeps in poll() on the fanotify group and on an
 * eventfd; an open is queued in m_held while holding lasts and allowed at once afterwards.
 * release() and the destructor set a flag under m_lock and wake the loop, which then empties the
 * queue. Once holding has ended, by release() or by patience running out, it does not begin again.
 */
#pragma once

#include <QFile>
#include <QString>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A folder on a disk that stops answering: each open of a file in it waits in the kernel until the
// test lets it through (a fanotify permission event), as on a hung mount. So that a test of code
// that wrongly waits fails instead of hanging, an open held for `patience` is let through anyway;
// fired() tells whether that happened. Needs CAP_SYS_ADMIN; holding() is false without it.
class HeldFolder
{
public:
    explicit HeldFolder(const QString &folder, std::chrono::milliseconds patience = std::chrono::seconds(10))
        : m_patience(patience)
    {
        // Permission events need a content class group; the second argument sets how the
        // descriptors that come with the events are opened.
        m_events = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (m_events < 0) {
            return;
        }
        if (::fanotify_mark(m_events, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                            QFile::encodeName(folder).constData())
            != 0) {
            ::close(m_events);
            // Makes holding() false and tells the destructor that there is no thread to join.
            m_events = -1;
            return;
        }
        m_wake = ::eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { answer(); });
    }
    ~HeldFolder()
    {
        if (m_events < 0) {
            return;
        }
        {
            const std::lock_guard lock(m_lock);
            m_done = true;
        }
        wake();
        // The thread polls both descriptors and answers through m_events, so they are closed only
        // after it has ended.
        m_thread.join();
        ::close(m_wake);
        ::close(m_events);
    }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    bool holding() const { return m_events >= 0; }

    // Opens waiting now.
    int waiting() const
    {
        const std::lock_guard lock(m_lock);
        return int(m_held.size());
    }

    // Lets the waiting opens and every later one through.
    void release()
    {
        {
            const std::lock_guard lock(m_lock);
            m_holding = false;
        }
        wake();
    }

    bool fired() const
    {
        const std::lock_guard lock(m_lock);
        return m_fired;
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Held
    {
        // The descriptor that came with the event. The answer names the waiting open by it, and
        // allow() closes it afterwards.
        int file;
        Clock::time_point since;
    };

    void wake() const
    {
        const eventfd_t one = 1;
        // The eventfd stays readable until it is read, so a wake sent before the loop reaches
        // poll() is not lost.
        static_cast<void>(::write(m_wake, &one, sizeof one));
    }

    void allow(int file) const
    {
        const fanotify_response response { file, FAN_ALLOW };
        static_cast<void>(::write(m_events, &response, sizeof response));
        ::close(file);
    }

    void answer()
    {
        for (;;) {
            int timeout = -1;
            {
                const std::lock_guard lock(m_lock);
                // Opens are appended as they arrive, so the front one has waited longest and its
                // age alone decides.
                const bool patienceOut = !m_held.empty() && Clock::now() - m_held.front().since >= m_patience;
                if (m_done || !m_holding || patienceOut) {
                    // Running out of patience counts only when neither release() nor the
                    // destructor has ended the hold first.
                    m_fired = m_fired || (patienceOut && !m_done && m_holding);
                    for (const Held &held : m_held) {
                        allow(held.file);
                    }
                    m_held.clear();
                    if (m_done) {
                        return;
                    }
                    m_holding = m_holding && !patienceOut;
                } else if (!m_held.empty()) {
                    // The cast drops fractions, so one millisecond is added: with 0.4 ms left the
                    // timeout is 1 rather than 0, which would make the loop spin until the time is
                    // up.
                    timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      m_held.front().since + m_patience - Clock::now())
                                      .count())
                        + 1;
                }
            }
            pollfd sources[] { { m_events, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
            if (::poll(sources, 2, timeout) < 0) {
                continue;
            }
            if (sources[1].revents & POLLIN) {
                eventfd_t count = 0;
                static_cast<void>(::read(m_wake, &count, sizeof count));
            }
            if (!(sources[0].revents & POLLIN)) {
                // After a wake or a timeout there is no event to read; the top of the loop looks
                // at the flags and the patience again.
                continue;
            }
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t length = ::read(m_events, buffer, sizeof buffer);
            auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer);
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                // An event without a descriptor, such as a queue overflow, has no open to answer.
                if (event->fd < 0) {
                    continue;
                }
                const std::lock_guard lock(m_lock);
                if (m_holding) {
                    m_held.push_back({ event->fd, Clock::now() });
                } else {
                    allow(event->fd);
                }
            }
        }
    }

    const std::chrono::milliseconds m_patience;
    int m_events = -1;
    int m_wake = -1;
    mutable std::mutex m_lock;
    std::vector<Held> m_held;
    bool m_holding = true;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};
