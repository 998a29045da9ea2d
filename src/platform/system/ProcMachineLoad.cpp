#include "platform/system/ProcMachineLoad.h"

#include "model/FileDescriptor.h"

#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the start of a small kernel file into buffer as text ending in a zero byte; the
// length read, or -1. Plain system calls: the sample runs every two seconds on the main thread.
ssize_t readLoadFile(const QByteArray &path, char *buffer, size_t size)
{
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        return -1;
    }
    ssize_t length;
    do {
        length = ::read(file.get(), buffer, size - 1);
    } while (length < 0 && errno == EINTR);
    if (length < 0) {
        return -1;
    }
    buffer[length] = '\0';
    return length;
}

// A file that holds one unsigned decimal number, as the kernel writes counters.
std::optional<quint64> readCounter(const QByteArray &path)
{
    char text[32];
    if (readLoadFile(path, text, sizeof text) <= 0) {
        return std::nullopt;
    }
    char *end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || errno != 0 || text[0] == '-') {
        return std::nullopt;
    }
    return quint64(value);
}

// A file that holds one word, without its line feed.
QByteArray readLoadWord(const QByteArray &path)
{
    char text[64];
    if (readLoadFile(path, text, sizeof text) <= 0) {
        return {};
    }
    return QByteArray(text).trimmed();
}

// The entries of a folder of the kernel's classes, in name order so the first battery is the
// same every time; "." and ".." left out.
std::vector<QByteArray> classEntries(const QByteArray &folder)
{
    std::vector<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        return names;
    }
    while (const dirent *item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
            names.emplace_back(item->d_name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The value of one "Key:   1234 kB" line of meminfo, in bytes.
std::optional<double> meminfoBytes(const char *text, const char *key)
{
    const size_t keyLength = std::strlen(key);
    for (const char *line = text; line && *line; line = std::strchr(line, '\n')) {
        if (*line == '\n') {
            ++line;
        }
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            char *end = nullptr;
            const unsigned long long kilobytes = std::strtoull(line + keyLength + 1, &end, 10);
            if (end == line + keyLength + 1) {
                return std::nullopt;
            }
            return double(kilobytes) * 1024.0;
        }
    }
    return std::nullopt;
}

} // namespace

ProcMachineLoad::ProcMachineLoad(const QString &root, QString volume)
    : m_root(root.endsWith(u'/') ? root.toLocal8Bit() : root.toLocal8Bit() + '/')
    , m_volume(std::move(volume))
{
}

std::optional<MachineLoad::CpuTicks> ProcMachineLoad::cpuTicks()
{
    // The first line sums every CPU; it fits well within the first few hundred bytes.
    char text[512];
    if (readLoadFile(m_root + "proc/stat", text, sizeof text) <= 0 || std::strncmp(text, "cpu ", 4) != 0) {
        return std::nullopt;
    }
    CpuTicks reading;
    const char *cursor = text + 4;
    int count = 0;
    for (; count < int(reading.ticks.size()); ++count) {
        while (*cursor == ' ') {
            ++cursor;
        }
        if (*cursor < '0' || *cursor > '9') {
            break;
        }
        char *end = nullptr;
        reading.ticks[count] = std::strtoull(cursor, &end, 10);
        cursor = end;
    }
    // Kernels before 2.6 gave only user, nice, system and idle; the rest stay 0.
    if (count <= CpuTicks::idle) {
        return std::nullopt;
    }
    return reading;
}

std::optional<MachineLoad::Memory> ProcMachineLoad::memory()
{
    char text[2048];
    if (readLoadFile(m_root + "proc/meminfo", text, sizeof text) <= 0) {
        return std::nullopt;
    }
    const std::optional<double> total = meminfoBytes(text, "MemTotal");
    if (!total || *total <= 0) {
        return std::nullopt;
    }
    std::optional<double> available = meminfoBytes(text, "MemAvailable");
    if (!available) {
        // Kernels before 3.14 have no estimate of their own: free memory and the caches.
        const std::optional<double> free = meminfoBytes(text, "MemFree");
        if (!free) {
            return std::nullopt;
        }
        available
            = *free + meminfoBytes(text, "Buffers").value_or(0) + meminfoBytes(text, "Cached").value_or(0);
    }
    return Memory { *total, *available };
}

double ProcMachineLoad::physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0;
}

std::optional<MachineLoad::Disk> ProcMachineLoad::disk()
{
    const QStorageInfo volume(m_volume);
    if (!volume.isValid() || !volume.isReady() || volume.bytesTotal() < 0 || volume.bytesAvailable() < 0) {
        return std::nullopt;
    }
    return Disk { double(volume.bytesTotal()), double(volume.bytesAvailable()) };
}

std::optional<double> ProcMachineLoad::batteryCharge()
{
    const QByteArray folder = m_root + "sys/class/power_supply/";
    for (const QByteArray &name : classEntries(folder)) {
        const QByteArray supply = folder + name + '/';
        // Accessories (mice, keyboards, headsets) are batteries of scope "Device".
        if (readLoadWord(supply + "type") != "Battery" || readLoadWord(supply + "scope") == "Device"
            || readLoadWord(supply + "present") == "0") {
            continue;
        }
        // The charge as it stands against the full charge the battery holds today, in energy
        // or in charge, whichever the driver keeps; else the driver's own percentage.
        for (const char *pair : { "energy", "charge" }) {
            const std::optional<quint64> now = readCounter(supply + pair + "_now");
            const std::optional<quint64> full = readCounter(supply + pair + "_full");
            if (now && full && *full > 0) {
                return double(*now) / double(*full) * 100.0;
            }
        }
        if (const std::optional<quint64> capacity = readCounter(supply + "capacity")) {
            return double(*capacity);
        }
    }
    return std::nullopt;
}

std::optional<MachineLoad::ByteTotals> ProcMachineLoad::networkTotals()
{
    const QByteArray folder = m_root + "sys/class/net/";
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        return std::nullopt;
    }
    ByteTotals totals;
    while (const dirent *item = ::readdir(dir)) {
        if (item->d_name[0] == '.') {
            continue;
        }
        const QByteArray device = folder + item->d_name + '/';
        const QByteArray flags = readLoadWord(device + "flags");
        bool read = false;
        const unsigned long value = flags.toULong(&read, 0);
        if (read ? (value & IFF_LOOPBACK) != 0 : std::strcmp(item->d_name, "lo") == 0) {
            continue;
        }
        // Sums wrap like the counters they add up; the sampler reads a drop as no rate.
        totals.received += readCounter(device + "statistics/rx_bytes").value_or(0);
        totals.sent += readCounter(device + "statistics/tx_bytes").value_or(0);
    }
    ::closedir(dir);
    return totals;
}
