#pragma once

#include <QByteArray>
#include <optional>
#include <unistd.h>
#include <utility>

// Owns an open file descriptor and closes it when the scope ends, unless it was released.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~FileDescriptor()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    FileDescriptor(FileDescriptor &&other) noexcept
        : m_descriptor(other.release())
    {
    }
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        if (this != &other) {
            if (m_descriptor >= 0) {
                ::close(m_descriptor);
            }
            m_descriptor = other.release();
        }
        return *this;
    }

    int get() const { return m_descriptor; }
    // Hands the descriptor on; it is no longer closed here.
    int release() { return std::exchange(m_descriptor, -1); }
    explicit operator bool() const { return m_descriptor >= 0; }

    // Reads from the current position to the end of the file, but no more than `most` bytes:
    // a caller that asks for one byte past its limit tells a file that grew beyond it. None when
    // a read fails; errno then tells why.
    std::optional<QByteArray> readUpTo(qsizetype most) const;

private:
    int m_descriptor;
};
