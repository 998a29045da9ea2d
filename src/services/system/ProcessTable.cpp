#include "services/system/ProcessTable.h"

#include "model/common/FileDescriptor.h"
#include "platform/system/ProcStatLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace ProcessTable {

namespace {

// The start of a small file of a process; empty when the process is gone or hides it.
QByteArray readProcessFile(const QByteArray &path)
{
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        return {};
    }
    // A stat line is well under a kilobyte, even with the longest name.
    char buffer[1024];
    ssize_t length;
    do {
        length = ::read(file.get(), buffer, sizeof buffer);
    } while (length < 0 && errno == EINTR);
    return length > 0 ? QByteArray(buffer, length) : QByteArray();
}

// A process folder's name is its pid; anything else in the folder is no process.
qint32 pidOf(const char *name)
{
    if (*name < '1' || *name > '9') {
        return 0;
    }
    char *end = nullptr;
    errno = 0;
    const long pid = std::strtol(name, &end, 10);
    return *end == '\0' && errno == 0 && pid > 0 && pid <= std::numeric_limits<qint32>::max() ? qint32(pid)
                                                                                              : 0;
}

} // namespace

std::optional<StatLine> parseStat(QByteArrayView line)
{
    const std::optional<ProcStatLine> parsed = ProcStatLine::parse(line);
    if (!parsed) {
        return std::nullopt;
    }
    // Fields 14, 15 and 22: utime, stime and starttime.
    const std::optional<quint64> user = parsed->field(14);
    const std::optional<quint64> system = parsed->field(15);
    const std::optional<quint64> start = parsed->field(22);
    if (!user || !system || !start) {
        return std::nullopt;
    }
    return StatLine { QString::fromUtf8(parsed->name), *user, *system, *start };
}

QList<ProcessReading> read(const QString &procRoot)
{
    QList<ProcessReading> readings;
    const QByteArray root = procRoot.toLocal8Bit() + '/';
    DIR *dir = ::opendir(root.constData());
    if (!dir) {
        return readings;
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const quint64 nanosecondsPerTick
        = ticksPerSecond > 0 ? quint64(1'000'000'000 / ticksPerSecond) : 10'000'000;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    while (const dirent *item = ::readdir(dir)) {
        const qint32 pid = pidOf(item->d_name);
        if (pid <= 0) {
            continue;
        }
        const QByteArray folder = root + item->d_name + '/';
        const std::optional<StatLine> stat = parseStat(readProcessFile(folder + "stat"));
        if (!stat) {
            continue;
        }
        // statm: total program size, then the resident pages.
        const QByteArray statm = readProcessFile(folder + "statm");
        const qsizetype space = statm.indexOf(' ');
        bool read = false;
        const quint64 resident = space < 0 ? 0 : statm.mid(space + 1).split(' ').value(0).toULongLong(&read);

        QString name;
        QByteArray comm = readProcessFile(folder + "comm");
        if (!comm.isEmpty()) {
            name = QString::fromUtf8(comm.endsWith('\n') ? comm.chopped(1) : comm);
        } else if (!stat->name.isEmpty()) {
            name = stat->name;
        } else {
            name = QStringLiteral("Process ") + QString::number(pid);
        }

        ProcessReading reading;
        reading.pid = pid;
        reading.start = stat->startTicks;
        reading.name = std::move(name);
        // Wraps rather than overflows, like the kernel's own counters.
        reading.cpuNanoseconds = (stat->userTicks + stat->systemTicks) * nanosecondsPerTick;
        reading.memory = read && pageSize > 0 ? resident * quint64(pageSize) : 0;
        readings.append(std::move(reading));
    }
    ::closedir(dir);
    return readings;
}

} // namespace ProcessTable
