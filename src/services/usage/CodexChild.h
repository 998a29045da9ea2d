#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <sys/types.h>
#include <vector>

// One run of the Codex tool as a child process in a process group of its own: its standard
// input and output on pipes of ours (standard error goes to the null device), known by a pidfd
// so that no signal can reach another process that took over a reused id. Destroying it stops
// the child and everything it started, and reaps the child.
class CodexChild
{
public:
    CodexChild() = default;
    ~CodexChild();

    CodexChild(const CodexChild &) = delete;
    CodexChild &operator=(const CodexChild &) = delete;

    // Starts `path` with the arguments in `directory`, with the dock's environment. Throws
    // DomainError when it cannot be started. At most once per object.
    void launch(const QString &path, const QStringList &arguments, const QString &directory);

    // Our writing end of the child's standard input, our reading end of its standard output.
    int input() const { return m_input; }
    int output() const { return m_output; }
    // Readable once the child has exited.
    int pidfd() const { return m_pidfd; }
    pid_t pid() const { return m_pid; }

    // Closes our ends of the pipes and asks the child, its process group and its descendants
    // (those that left the group too) to terminate. Returns at once; later calls do nothing.
    void terminate();
    // terminate(), then kills what still runs once `grace` has passed since the request and
    // reaps the child. Blocks for up to `grace`; later calls do nothing.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(1));

private:
    void closePipes();

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_input = -1;
    int m_output = -1;
    // Once asked to terminate: when, what it started (held by pidfds), and what still ran.
    std::optional<std::chrono::steady_clock::time_point> m_terminated;
    std::vector<int> m_family;
    std::vector<int> m_running;
};
