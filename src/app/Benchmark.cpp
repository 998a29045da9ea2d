#include "app/Benchmark.h"

#include "model/common/AtomicFile.h"
#include "model/configuration/Persistence.h"
#include "model/diagnostics/BenchmarkReport.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/diagnostics/WriteFailure.h"
#include "platform/PermissionProbes.h"
#include "platform/PrivateBase.h"
#include "services/diagnostics/BenchmarkRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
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

// The launcher loads the program library from beside itself in the build tree, and from the
// module folder of an installation.
bool runsInstalled()
{
    Dl_info library {};
    if (::dladdr(reinterpret_cast<void *>(&runsInstalled), &library) == 0 || !library.dli_fname) {
        return false;
    }
    return QFileInfo(QFile::decodeName(library.dli_fname)).absolutePath()
        != QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

void writeReport(const QString &path, const QByteArray &report)
{
    try {
        AtomicFile::makeFolders(QFileInfo(path).absolutePath());
        AtomicFile::write(path, report);
    } catch (const PosixError &) {
        // Skipped without a word: the report still goes to standard output, and the run has not
        // failed.
    }
}

// Reports and ends the process; never returns.
[[noreturn]] void end(BenchmarkMeasurements measured, bool accessibilityGranted,
                      const std::function<void()> &handBack)
{
    measured.accessibilityGranted = accessibilityGranted;
    measured.bundled = runsInstalled();
    measured.build = BuildInfoReader::thisBuild();
    const QByteArray report = BenchmarkReport::json(measured);
    if (s_options->output) {
        writeReport(*s_options->output, report);
    }
    std::fwrite(report.constData(), 1, std::size_t(report.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    handBack();
    // Last, so that nothing handing back writes into the folder again.
    if (s_storage) {
        const QString folder = QFileInfo(*s_storage).absolutePath();
        if (isOwnFolder(folder)) {
            QDir(folder).removeRecursively();
        }
    }
    std::fflush(stderr);
    // Not the way quitting goes: that would save the store into the folder just removed.
    ::_exit(0);
}

void measured(const BenchmarkMeasurements &measurements, PermissionProbes &permissions,
              const std::function<void()> &handBack)
{
    // The first of the answer and the time limit ends the run: a desktop that does not answer
    // never holds it up.
    const auto conclude = [measurements, handBack](bool granted) { end(measurements, granted, handBack); };
    QCoro::connect(permissions.granted(Permission::accessibility), qApp,
                   [conclude](const std::optional<bool> &granted) { conclude(granted.value_or(false)); });
    QTimer::singleShot(std::chrono::seconds(5), qApp, [conclude] { conclude(false); });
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
        return fail(QStringLiteral("No folder of this user's that only they can enter was found."));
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
        return fail(QStringLiteral("The folder ") + folder + QStringLiteral(" could not be made because ")
                    + WriteFailure::because(errno) + u'.');
    }
    try {
        Persistence::save(scenario(options.layout), file);
    } catch (const PosixError &error) {
        return fail(QStringLiteral("The file ") + file + QStringLiteral(" could not be written because ")
                    + WriteFailure::because(error.code()) + u'.');
    } catch (const DomainError &error) {
        return fail(error.message());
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

void arm(PermissionProbes &permissions, std::function<void()> handBack)
{
    if (!s_options) {
        return;
    }
    auto *run = new BenchmarkRun(*s_options, ProcessMemory::defaultStatusFile(), qApp);
    QObject::connect(
        run, &BenchmarkRun::measured, run,
        [&permissions, handBack = std::move(handBack)](const BenchmarkMeasurements &measurements) {
            measured(measurements, permissions, handBack);
        });
    run->start();
}

} // namespace Benchmark
