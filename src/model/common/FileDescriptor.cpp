#include "model/common/FileDescriptor.h"

#include <algorithm>
#include <cerrno>

std::optional<QByteArray> FileDescriptor::readUpTo(qsizetype most) const
{
    // Grows as the file turns out longer, so a generous limit costs nothing for a short file.
    constexpr qsizetype firstChunk = 64 * 1024;
    QByteArray bytes;
    qsizetype filled = 0;
    while (filled < most) {
        if (filled == bytes.size()) {
            bytes.resize(std::min(most, std::max(firstChunk, bytes.size() * 2)));
        }
        const ssize_t got = ::read(m_descriptor, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += qsizetype(got);
    }
    bytes.truncate(filled);
    // The room grown for a longer file is given back: a caller may keep the bytes for good.
    bytes.squeeze();
    return bytes;
}
