#pragma once

#include <sys/types.h>

// The kernel's own files ("/proc", "/sys") are written afresh for each read, and a long one is
// handed out a page at a time: one read of /proc/net/dev on a machine with many interfaces stops
// after the first 4 KiB. Plain system calls, cheap enough for the main thread's samples.
namespace KernelFile {

// Reads the start of the file into buffer, as text ending in a zero byte: one read, so at most
// a page of a long file, and at most size - 1 bytes; the length read, or -1. For the samples
// that need only a file's first lines or a short file, one system call each time.
ssize_t readStart(int descriptor, char *buffer, size_t size);
// The same, read on until the file ends or the buffer is full.
ssize_t readWhole(int descriptor, char *buffer, size_t size);

} // namespace KernelFile
