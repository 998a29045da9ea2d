#include "platform/system/ProcMachineLoad.h"

#include "model/common/FileDescriptor.h"
#include "platform/system/KernelFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the start of a small kernel file read now and then. Plain system calls: the sample runs
// on the main thread.
ssize_t readLoadFile(const QByteArray &path, char *buffer, size_t size)
{
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    return file ? KernelFile::readStart(file.get(), buffer, size) : -1;
}

// One unsigned decimal number, as the kernel writes counters.
std::optional<quint64> parseCounter(const char *text)
{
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

// The first number after `text`'s spaces; `text` moves past it. None without one.
std::optional<quint64> netdevNumber(const char *&text)
{
    while (*text == ' ') {
        ++text;
    }
    if (*text < '0' || *text > '9') {
        return std::nullopt;
    }
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    text = end;
    return quint64(value);
}

} // namespace

ProcMachineLoad::ProcMachineLoad(const QString &root, QString volume)
    : m_root(root.endsWith(u'/') ? root.toLocal8Bit() : root.toLocal8Bit() + '/')
    , m_volume(std::move(volume))
    , m_stat { m_root + "proc/stat" }
    , m_meminfo { m_root + "proc/meminfo" }
    , m_netdev { m_root + "proc/net/dev" }
{
}

ProcMachineLoad::~ProcMachineLoad()
{
    for (KeptFile *file : { &m_stat, &m_meminfo, &m_netdev, &m_batteryNow, &m_batteryFull }) {
        close(*file);
    }
}

void ProcMachineLoad::close(KeptFile &file)
{
    if (file.descriptor >= 0) {
        ::close(file.descriptor);
        file.descriptor = -1;
    }
}

ssize_t ProcMachineLoad::readKept(KeptFile &file, char *buffer, size_t size, bool whole)
{
    if (file.descriptor < 0) {
        file.descriptor = ::open(file.path.constData(), O_RDONLY | O_CLOEXEC);
        if (file.descriptor < 0) {
            return -1;
        }
    }
    const ssize_t length = whole ? KernelFile::readWhole(file.descriptor, buffer, size)
                                 : KernelFile::readStart(file.descriptor, buffer, size);
    if (length < 0) {
        // Opened afresh next time, should the file have gone bad.
        close(file);
    }
    return length;
}

std::optional<quint64> ProcMachineLoad::readKeptCounter(KeptFile &file)
{
    char text[32];
    return readKept(file, text, sizeof text) > 0 ? parseCounter(text) : std::nullopt;
}

std::optional<MachineLoad::CpuTicks> ProcMachineLoad::cpuTicks()
{
    // The first line sums every CPU; it fits well within the first few hundred bytes.
    char text[512];
    if (readKept(m_stat, text, sizeof text) <= 0 || std::strncmp(text, "cpu ", 4) != 0) {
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
    if (readKept(m_meminfo, text, sizeof text) <= 0) {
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
    // The volume's own figures, without looking through the mount table for it.
    struct statvfs volume
    { };
    int result;
    do {
        result = ::statvfs(QFile::encodeName(m_volume).constData(), &volume);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        return std::nullopt;
    }
    const double unit = double(volume.f_frsize ? volume.f_frsize : volume.f_bsize);
    return Disk { double(volume.f_blocks) * unit, double(volume.f_bavail) * unit };
}

std::optional<double> ProcMachineLoad::batteryCharge()
{
    if (!m_batteryNow.path.isEmpty()) {
        if (const std::optional<double> charge = keptBatteryCharge()) {
            return charge;
        }
        // Taken out, or no longer reporting: looked for afresh.
    }
    return findBattery();
}

void ProcMachineLoad::keep(KeptFile &file, const QByteArray &path)
{
    close(file);
    file.path = path;
}

std::optional<double> ProcMachineLoad::keptBatteryCharge()
{
    const std::optional<quint64> now = readKeptCounter(m_batteryNow);
    if (m_batteryFull.path.isEmpty()) {
        return now ? std::optional(double(*now)) : std::nullopt;
    }
    const std::optional<quint64> full = readKeptCounter(m_batteryFull);
    if (!now || !full || *full == 0) {
        return std::nullopt;
    }
    return double(*now) / double(*full) * 100.0;
}

std::optional<double> ProcMachineLoad::findBattery()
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
            keep(m_batteryNow, supply + pair + "_now");
            keep(m_batteryFull, supply + pair + "_full");
            if (const std::optional<double> charge = keptBatteryCharge()) {
                return charge;
            }
        }
        keep(m_batteryNow, supply + "capacity");
        keep(m_batteryFull, {});
        if (const std::optional<double> charge = keptBatteryCharge()) {
            return charge;
        }
    }
    keep(m_batteryNow, {});
    keep(m_batteryFull, {});
    return std::nullopt;
}

bool ProcMachineLoad::isLoopback(const QByteArray &name)
{
    const auto known = m_loopbacks.constFind(name);
    if (known != m_loopbacks.cend()) {
        return *known;
    }
    const QByteArray flags = readLoadWord(m_root + "sys/class/net/" + name + "/flags");
    bool read = false;
    const unsigned long value = flags.toULong(&read, 0);
    const bool loopback = read ? (value & IFF_LOOPBACK) != 0 : name == "lo";
    m_loopbacks.insert(name, loopback);
    return loopback;
}

std::optional<MachineLoad::ByteTotals> ProcMachineLoad::networkTotals()
{
    // One line per interface after two lines of headings: "name: " and its receive figures
    // (bytes first), then its transmit figures (bytes first).
    constexpr int receiveFigures = 8;
    char text[16384];
    const ssize_t length = readKept(m_netdev, text, sizeof text, true);
    if (length < 0) {
        return std::nullopt;
    }
    // A list longer than the buffer is summed up to its last whole line.
    if (size_t(length) == sizeof text - 1) {
        if (char *last = std::strrchr(text, '\n')) {
            last[1] = '\0';
        }
    }
    ByteTotals totals;
    qsizetype interfaces = 0;
    for (char *line = text; *line;) {
        char *const end = std::strchr(line, '\n');
        if (end) {
            *end = '\0';
        }
        const char *const colon = std::strchr(line, ':');
        const char *start = line;
        while (*start == ' ') {
            ++start;
        }
        if (colon && colon > start && !std::memchr(start, '|', size_t(colon - start))) {
            const QByteArray name(start, colon - start);
            ++interfaces;
            if (!isLoopback(name)) {
                const char *cursor = colon + 1;
                const std::optional<quint64> received = netdevNumber(cursor);
                for (int figure = 1; figure < receiveFigures && netdevNumber(cursor); ++figure) { }
                // Sums wrap like the counters they add up; the sampler reads a drop as no rate.
                totals.received += received.value_or(0);
                totals.sent += netdevNumber(cursor).value_or(0);
            }
        }
        if (!end) {
            break;
        }
        *end = '\n';
        line = end + 1;
    }
    // Interfaces that went away are forgotten, so a name used again is looked at afresh.
    if (m_loopbacks.size() > interfaces) {
        for (auto it = m_loopbacks.begin(); it != m_loopbacks.end();) {
            const QByteArray line = it.key() + ':';
            it = std::strstr(text, line.constData()) ? std::next(it) : m_loopbacks.erase(it);
        }
    }
    return totals;
}
