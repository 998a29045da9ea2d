/*
 * Defines the C library's stat functions anew, so that calls bound to these names pass through
 * here before reaching the real ones. Each wrapper hands its path to one shared check, then
 * forwards its arguments and returns the result unchanged. Nothing is counted until a folder has
 * been set.
 */
#include "support/StatCalls.h"

#include <QFile>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<qint64> mainThreadCalls { 0 };
std::mutex watchedLock;
std::string watched;

void counted(const char *path)
{
    // On Linux only the main thread's id equals the process id; other threads leave before taking
    // the lock.
    if (::gettid() != ::getpid() || !path) {
        return;
    }
    const std::lock_guard lock(watchedLock);
    if (!watched.empty() && std::strncmp(path, watched.c_str(), watched.size()) == 0) {
        mainThreadCalls.fetch_add(1, std::memory_order_relaxed);
    }
}

// The C library's own function of that name, which the definitions below stand in front of.
template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void StatCalls::watch(const QString &folder)
{
    const std::lock_guard lock(watchedLock);
    // The slash keeps siblings out: "/tmp/a" becomes "/tmp/a/", which "/tmp/ab" doesn't start
    // with.
    watched = QFile::encodeName(folder).toStdString() + '/';
}

qint64 StatCalls::onMainThread()
{
    // The total is never reset, so compare readings taken before and after.
    return mainThreadCalls.load(std::memory_order_relaxed);
}

extern "C" int statx(int folder, const char *path, int flags, unsigned int mask,
                     struct statx *status) noexcept
{
    static const auto real = next<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx");
    // Counted before the real call, so failed lookups count too and errno stays as that call left
    // it.
    counted(path);
    return real(folder, path, flags, mask, status);
}

extern "C" int stat(const char *path, struct stat *status) noexcept
{
    static const auto real = next<int (*)(const char *, struct stat *)>("stat");
    counted(path);
    return real(path, status);
}

extern "C" int stat64(const char *path, struct stat64 *status) noexcept
{
    static const auto real = next<int (*)(const char *, struct stat64 *)>("stat64");
    counted(path);
    return real(path, status);
}

extern "C" int lstat64(const char *path, struct stat64 *status) noexcept
{
    static const auto real = next<int (*)(const char *, struct stat64 *)>("lstat64");
    counted(path);
    return real(path, status);
}
