#include "services/usage/CodexChild.h"

#include "model/common/DomainError.h"
#include "platform/system/ProcStatLine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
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

// The parent and the process group of a process, from its /proc/<pid>/stat line.
struct ChildRelation
{
    pid_t parent = -1;
    pid_t group = -1;
};

std::optional<ChildRelation> childRelation(pid_t pid)
{
    const QByteArray content = ProcStatLine::read(QStringLiteral("/proc"), pid);
    const std::optional<ProcStatLine> line = ProcStatLine::parse(content);
    // Fields 4 and 5: the parent and the process group.
    const std::optional<quint64> parent = line ? line->field(4) : std::nullopt;
    const std::optional<quint64> group = line ? line->field(5) : std::nullopt;
    if (!parent || !group) {
        return std::nullopt;
    }
    return ChildRelation { pid_t(*parent), pid_t(*group) };
}

// Pidfds of everything `leader` started that still runs: the members of its process group and
// its descendants, also those that left the group for a session of their own. Each is checked
// again once its pidfd holds it, so no process that took over a freed id is among them.
std::vector<int> childFamily(pid_t leader)
{
    QHash<pid_t, ChildRelation> relations;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        bool numeric = false;
        const pid_t pid = pid_t(processes.next().section(u'/', -1).toInt(&numeric));
        if (numeric && pid != leader) {
            if (const std::optional<ChildRelation> relation = childRelation(pid)) {
                relations.insert(pid, *relation);
            }
        }
    }
    QSet<pid_t> family { leader };
    // Descendants, level by level: a process's parent joins the family before the process.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = relations.cbegin(); it != relations.cend(); ++it) {
            if (!family.contains(it.key()) && (it->group == leader || family.contains(it->parent))) {
                family.insert(it.key());
                grew = true;
            }
        }
    }
    family.remove(leader);
    std::vector<int> held;
    for (const pid_t pid : std::as_const(family)) {
        const int fd = childPidfdOpen(pid);
        if (fd < 0) {
            continue;
        }
        const std::optional<ChildRelation> now = childRelation(pid);
        if (now && (now->group == leader || family.contains(now->parent) || now->parent == leader)) {
            held.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    return held;
}

// Waits up to `wait` until every one of the pidfds reports its process gone; the ones that
// did not are left in `running`.
void childAwaitExits(std::vector<int> &running, std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!running.empty()) {
        std::vector<pollfd> entries;
        for (const int fd : running) {
            entries.push_back({ fd, POLLIN, 0 });
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const int ready = ::poll(entries.data(), entries.size(), int(std::max<qint64>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return;
        }
        std::vector<int> still;
        for (const pollfd &entry : entries) {
            if (!(entry.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
                still.push_back(entry.fd);
            }
        }
        running = std::move(still);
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

// Why the tool could not be started, as the user can act on it.
DomainError childLaunchError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return DomainError::invalid(QStringLiteral(
            "The Codex executable could not be started: it was not found. Select the installed Codex "
            "executable in Connection Settings."));
    case EACCES:
    case EPERM:
        return DomainError::invalid(QStringLiteral(
            "The Codex executable could not be started: it may not be run. Check its permissions."));
    case ENOEXEC:
        return DomainError::invalid(QStringLiteral(
            "The Codex executable could not be started: it is no program this computer can run."));
    case EAGAIN:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return DomainError::invalid(QStringLiteral(
            "The Codex executable could not be started: this computer is short of resources. Try again "
            "later."));
    default:
        return DomainError::invalid(QStringLiteral("The Codex executable could not be started."));
    }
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
    // A process group of its own: stopping the tool reaches what it started.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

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

void CodexChild::terminate()
{
    closePipes();
    if (m_pid < 0 || m_terminated) {
        return;
    }
    // Looked up before the tool is stopped: once it is gone, its children belong to another
    // parent. Until the tool is reaped its id stays its own, and so does its group's.
    m_family = childFamily(m_pid);
    m_running = m_family;
    if (!childExited(m_pidfd, std::chrono::milliseconds(0))) {
        m_running.push_back(m_pidfd);
    }
    if (!m_running.empty()) {
        ::kill(-m_pid, SIGTERM);
        for (const int fd : m_running) {
            childSignal(fd, SIGTERM);
        }
    }
    m_terminated = std::chrono::steady_clock::now();
}

void CodexChild::stop(std::chrono::milliseconds grace)
{
    terminate();
    if (m_pid < 0) {
        return;
    }
    const auto asked = std::chrono::steady_clock::now() - *m_terminated;
    childAwaitExits(m_running,
                    std::max(grace - std::chrono::duration_cast<std::chrono::milliseconds>(asked),
                             std::chrono::milliseconds(0)));
    if (!m_running.empty()) {
        ::kill(-m_pid, SIGKILL);
        for (const int fd : m_running) {
            childSignal(fd, SIGKILL);
        }
    }
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    for (int &fd : m_family) {
        childClose(fd);
    }
    m_family.clear();
    m_running.clear();
    childClose(m_pidfd);
    m_pid = -1;
}
