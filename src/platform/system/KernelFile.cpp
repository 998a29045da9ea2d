/*
 * Reads a file into the caller's buffer with pread() from offset 0, so a descriptor kept open can
 * be read again without seeking.
 */
#include "platform/system/KernelFile.h"

#include <cerrno>
#include <unistd.h>

namespace KernelFile {

namespace {

ssize_t read(int descriptor, char *buffer, size_t size, bool whole)
{
    // With a size of 0, size - 1 below would wrap round to a huge number.
    if (size == 0) {
        return -1;
    }
    size_t length = 0;
    // One byte is kept for the ending zero: a size of 512 gives at most 511 bytes.
    while (length < size - 1) {
        const ssize_t part = ::pread(descriptor, buffer + length, size - 1 - length, off_t(length));
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part < 0) {
            return -1;
        }
        length += size_t(part);
        if (part == 0 || !whole) {
            break;
        }
    }
    buffer[length] = '\0';
    return ssize_t(length);
}

} // namespace

ssize_t readStart(int descriptor, char *buffer, size_t size)
{
    return read(descriptor, buffer, size, false);
}

ssize_t readWhole(int descriptor, char *buffer, size_t size)
{
    return read(descriptor, buffer, size, true);
}

} // namespace KernelFile
