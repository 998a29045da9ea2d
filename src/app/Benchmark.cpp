#include "app/Benchmark.h"

#include "model/configuration/Persistence.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/PrivateBase.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Benchmark {

namespace {

const QString folderPrefix = QStringLiteral("Halvorn-benchmark-");

std::optional<BenchmarkOptions> s_options;
std::optional<QString> s_storage;

// A real folder of this user; a link, a file or another user's folder is none.
bool isOwnFolder(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid();
}

bool isAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Scenario folders left by runs that have ended. A running benchmark's folder stays: the sweep
// runs before the single-instance check, so two benchmarks may run at once.
void sweep(const QString &base, const QString &own)
{
    const QStringList names = QDir(base).entryList({ folderPrefix + QLatin1Char('*') },
                                                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool number = false;
        const qlonglong pid = name.mid(folderPrefix.size()).toLongLong(&number);
        const QString path = QDir(base).filePath(name);
        if (name == own || !number || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || !isOwnFolder(path)
            || isAlive(pid_t(pid))) {
            continue;
        }
        QDir(path).removeRecursively();
    }
}

bool fail(const QString &reason)
{
    std::fprintf(stderr, "benchmark: could not write the scenario: %s\n", qUtf8Printable(reason));
    std::fflush(stderr);
    return false;
}

DockConfiguration scenario(DockLayout layout)
{
    DockConfiguration configuration;
    configuration.onboardingComplete = true;
    configuration.layout = layout;
    return configuration;
}

} // namespace

bool prepare(const BenchmarkOptions &options, const std::optional<QString> &base, pid_t pid)
{
    s_options = options;
    if (!base) {
        return fail(QStringLiteral("no folder of this user's that only they can enter was found."));
    }
    const QString name = folderPrefix + QString::number(pid);
    const QString folder = QDir(*base).filePath(name);
    const QString file = QDir(folder).filePath(QStringLiteral("config.json"));
    s_storage = file;
    if (isOwnFolder(folder)) {
        QDir(folder).removeRecursively();
    }
    sweep(*base, name);
    // Made here, not by the writer: whatever else holds the name (a link, a file, another
    // user's folder) is never written through.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        return fail(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(" (") + folder
                    + QLatin1Char(')'));
    }
    try {
        Persistence::save(scenario(options.layout), file);
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    ProbeCounters::setEnabled(true);
    return true;
}

bool prepare(const BenchmarkOptions &options)
{
    return prepare(options, PrivateBase::folder(), ::getpid());
}

const std::optional<BenchmarkOptions> &options()
{
    return s_options;
}

const std::optional<QString> &storageURL()
{
    return s_storage;
}

} // namespace Benchmark
