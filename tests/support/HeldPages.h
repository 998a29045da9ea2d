#pragma once

#include <QByteArray>
#include <QString>
#include <cstring>
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

// Bytes whose memory the kernel hands in only once the test lets it go: a thread that reads them
// first waits in the kernel, as a thread that reads a slow disk does, and stays there however
// long the test takes. Built on userfaultfd, for faults in user mode only, which needs no
// privilege. The test must not read the bytes itself before release().
class HeldPages
{
public:
    explicit HeldPages(const QByteArray &content)
        : m_size(content.size())
        , m_mapped(roundedUp(qMax<qsizetype>(content.size(), 1)))
    {
        m_held = map();
        m_source = map();
        if (!m_held || !m_source) {
            return;
        }
        std::memcpy(m_source, content.constData(), size_t(content.size()));
        m_fault = int(::syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | UFFD_USER_MODE_ONLY));
        uffdio_api api {};
        api.api = UFFD_API;
        uffdio_register range {};
        range.range = { quint64(quintptr(m_held)), quint64(m_mapped) };
        range.mode = UFFDIO_REGISTER_MODE_MISSING;
        m_ready = m_fault >= 0 && ::ioctl(m_fault, UFFDIO_API, &api) == 0
            && ::ioctl(m_fault, UFFDIO_REGISTER, &range) == 0;
    }
    ~HeldPages()
    {
        release();
        if (m_fault >= 0) {
            ::close(m_fault);
        }
        for (void *mapped : { m_held, m_source }) {
            if (mapped) {
                ::munmap(mapped, size_t(m_mapped));
            }
        }
    }
    HeldPages(const HeldPages &) = delete;
    HeldPages &operator=(const HeldPages &) = delete;

    // Whether the kernel holds the pages (false where userfaultfd is not offered).
    bool isReady() const { return m_ready; }
    // The bytes, without a copy: reading them waits until release().
    QByteArray bytes() const { return QByteArray::fromRawData(static_cast<const char *>(m_held), m_size); }
    // The bytes as UTF-16 text, without a copy.
    QString text() const { return QString::fromRawData(static_cast<const QChar *>(m_held), m_size / 2); }

    // Waits until a thread waits for the pages (true), or `milliseconds` went by (false).
    bool waitForReader(int milliseconds)
    {
        pollfd waiting { m_fault, POLLIN, 0 };
        if (!m_ready || ::poll(&waiting, 1, milliseconds) != 1) {
            return false;
        }
        uffd_msg message {};
        return ::read(m_fault, &message, sizeof message) == ssize_t(sizeof message)
            && message.event == UFFD_EVENT_PAGEFAULT;
    }

    // Hands in every page, which wakes whoever waits for them. Once is enough.
    void release()
    {
        if (!m_ready || m_released) {
            return;
        }
        m_released = true;
        uffdio_copy copy {};
        copy.dst = quint64(quintptr(m_held));
        copy.src = quint64(quintptr(m_source));
        copy.len = quint64(m_mapped);
        ::ioctl(m_fault, UFFDIO_COPY, &copy);
    }

private:
    static qsizetype roundedUp(qsizetype bytes)
    {
        const qsizetype page = ::sysconf(_SC_PAGESIZE);
        return (bytes + page - 1) / page * page;
    }
    void *map() const
    {
        void *mapped = ::mmap(nullptr, size_t(m_mapped), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return mapped == MAP_FAILED ? nullptr : mapped;
    }

    const qsizetype m_size;
    const qsizetype m_mapped;
    void *m_held = nullptr;
    void *m_source = nullptr;
    int m_fault = -1;
    bool m_ready = false;
    bool m_released = false;
};
