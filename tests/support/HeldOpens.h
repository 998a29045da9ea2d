#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Opens of one file, by the threads of this process that carry one name, held in the kernel until
// the test lets them go: what such a thread meets when the file lies on a slow disk or a hung
// network share. Every other open of the file goes ahead. Built on fanotify's permission events,
// which need CAP_SYS_ADMIN (the tests run as root).
class HeldOpens
{
public:
    HeldOpens(const QString &path, QByteArray threadName)
        : m_name(std::move(threadName))
    {
        m_events = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_TID, O_RDONLY | O_CLOEXEC);
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_events < 0 || m_wake < 0
            || ::fanotify_mark(m_events, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, QFile::encodeName(path).constData())
                != 0) {
            return;
        }
        m_ready = true;
        m_answering = std::thread([this] { answer(); });
    }
    ~HeldOpens()
    {
        release();
        if (m_answering.joinable()) {
            m_done = true;
            const quint64 one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
            m_answering.join();
        }
        for (const int descriptor : { m_events, m_wake }) {
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    }
    HeldOpens(const HeldOpens &) = delete;
    HeldOpens &operator=(const HeldOpens &) = delete;

    // Whether the kernel holds such opens (false without fanotify or the privilege).
    bool isReady() const { return m_ready; }

    // Whether an open is held now.
    bool isHolding()
    {
        const std::lock_guard lock(m_lock);
        return !m_held.empty();
    }

    // Lets every held open go, and every later one.
    void release()
    {
        const std::lock_guard lock(m_lock);
        m_holding = false;
        for (const int descriptor : m_held) {
            allow(descriptor);
        }
        m_held.clear();
    }

private:
    void allow(int descriptor) const
    {
        const fanotify_response response { descriptor, FAN_ALLOW };
        [[maybe_unused]] const ssize_t written = ::write(m_events, &response, sizeof response);
        ::close(descriptor);
    }

    // With FAN_REPORT_TID an event names the thread that opened.
    bool named(pid_t thread) const
    {
        QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(::getpid()).arg(thread));
        return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == m_name;
    }

    void answer()
    {
        while (!m_done) {
            pollfd waiting[] = { { m_events, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
            if (::poll(waiting, 2, -1) < 0 || (waiting[1].revents & POLLIN)) {
                continue;
            }
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t length = ::read(m_events, buffer, sizeof buffer);
            if (length <= 0) {
                continue;
            }
            auto *event = reinterpret_cast<const fanotify_event_metadata *>(buffer);
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0) {
                    continue;
                }
                const std::lock_guard lock(m_lock);
                if (m_holding && named(event->pid)) {
                    m_held.push_back(event->fd);
                } else {
                    allow(event->fd);
                }
            }
        }
    }

    const QByteArray m_name;
    int m_events = -1;
    int m_wake = -1;
    bool m_ready = false;
    std::atomic<bool> m_done = false;
    std::mutex m_lock;
    bool m_holding = true;
    std::vector<int> m_held;
    std::thread m_answering;
};
