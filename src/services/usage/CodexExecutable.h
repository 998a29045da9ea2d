#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// Which file may run as the Codex tool. The dock starts it with the user's rights, so it must be
// a file that only the user or the system can have changed: owned by the user or by root, and
// writable by neither its group nor the world.
namespace CodexExecutable {

// What the check needs to know of a file (its target, when the path is a symbolic link).
struct FileFacts
{
    bool regular = false;
    // The user may execute it.
    bool executable = false;
    uid_t owner = 0;
    mode_t mode = 0;
};

// The sentence refusing the file for `user`, or none when it may run. No facts: no such file.
std::optional<QString> refusal(const std::optional<FileFacts> &facts, uid_t user);

// The same check of the file at `path` for the current user; an empty path is refused too.
std::optional<QString> problem(const QString &path);

// Where the tool is usually installed, in the order they are tried.
QStringList candidates(const QString &home);
// The first of `paths` that passes the check; empty when none does.
QString firstUsable(const QStringList &paths);
// The first usual place that holds a usable tool for this user; empty when none does.
QString defaultExecutable();

} // namespace CodexExecutable
