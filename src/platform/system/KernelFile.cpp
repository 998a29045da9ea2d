#include "platform/system/KernelFile.h"

#include <cerrno>
#include <unistd.h>

namespace KernelFile {

ssize_t readStart(int descriptor, char *buffer, size_t size)
{
    if (size == 0) {
        return -1;
    }
    size_t length = 0;
    while (length < size - 1) {
        const ssize_t part = ::pread(descriptor, buffer + length, size - 1 - length, off_t(length));
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part < 0) {
            return -1;
        }
        if (part == 0) {
            break;
        }
        length += size_t(part);
    }
    buffer[length] = '\0';
    return ssize_t(length);
}

} // namespace KernelFile
