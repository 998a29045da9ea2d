#pragma once

#include <QFile>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// Frees this process from a wait on the FIFOs it is given, so that a test of code that must never
// open one fails instead of hanging: once `patience` has passed it opens each for writing and
// closes it again, every 50 ms until it goes, which ends a reader's open with an empty file.
// fired() tells whether it had to.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(QStringList fifos, std::chrono::milliseconds patience = std::chrono::seconds(10))
        : m_fifos(std::move(fifos))
        , m_thread([this, patience] { watch(patience); })
    {
    }
    ~FifoWatchdog()
    {
        {
            const std::lock_guard lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    bool fired() const { return m_fired; }

private:
    void watch(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(m_lock);
        if (m_wake.wait_for(lock, patience, [this] { return m_done; })) {
            return;
        }
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            for (const QString &fifo : std::as_const(m_fifos)) {
                // Opens only while a reader waits on it.
                const int end
                    = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (end >= 0) {
                    m_fired = true;
                    ::close(end);
                }
            }
        }
    }

    const QStringList m_fifos;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired = false;
    std::thread m_thread;
};
