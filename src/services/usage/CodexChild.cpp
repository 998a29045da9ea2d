#include "services/usage/CodexChild.h"

#include "model/common/DomainError.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

int childPidfdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

void childSignal(int pidfd, int signal)
{
    ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
}

// Whether the child has exited within `wait` (0: only asks).
bool childExited(int pidfd, std::chrono::milliseconds wait)
{
    pollfd entry { pidfd, POLLIN, 0 };
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const int ready = ::poll(&entry, 1, int(std::max<qint64>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

void childClose(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Frees what posix_spawn was given, however the launch ends.
struct ChildSpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    ChildSpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~ChildSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

DomainError childLaunchError(int error)
{
    return DomainError::invalid(QStringLiteral("The Codex executable could not be started (")
                                + QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(")."));
}

} // namespace

CodexChild::~CodexChild()
{
    stop();
}

void CodexChild::launch(const QString &path, const QStringList &arguments, const QString &directory)
{
    int toChild[2] = { -1, -1 };
    int fromChild[2] = { -1, -1 };
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        throw childLaunchError(errno);
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(toChild[0]);
        ::close(toChild[1]);
        throw childLaunchError(error);
    }
    m_input = toChild[1];
    m_output = fromChild[0];

    ChildSpawnSetup setup;
    const QByteArray folder = QFile::encodeName(directory);
    posix_spawn_file_actions_adddup2(&setup.actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());
    // The launching thread blocks SIGPIPE, and the dock may ignore signals: the tool starts with
    // neither.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray program = QFile::encodeName(path);
    QList<QByteArray> words { program };
    for (const QString &argument : arguments) {
        words.append(argument.toLocal8Bit());
    }
    std::vector<char *> argv;
    for (QByteArray &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned
        = ::posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(), environ);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (spawned != 0) {
        closePipes();
        throw childLaunchError(spawned);
    }
    m_pid = pid;
    m_pidfd = childPidfdOpen(pid);
    if (m_pidfd < 0) {
        // Not yet reaped, so the id is still this child's.
        const int error = errno;
        closePipes();
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
        throw childLaunchError(error);
    }
}

void CodexChild::closePipes()
{
    childClose(m_input);
    childClose(m_output);
}

void CodexChild::stop(std::chrono::milliseconds grace)
{
    closePipes();
    if (m_pid < 0) {
        return;
    }
    if (!childExited(m_pidfd, std::chrono::milliseconds(0))) {
        childSignal(m_pidfd, SIGTERM);
        if (!childExited(m_pidfd, grace)) {
            childSignal(m_pidfd, SIGKILL);
        }
    }
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    childClose(m_pidfd);
    m_pid = -1;
}
