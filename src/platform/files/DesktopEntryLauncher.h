#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DesktopEntry;

// One program start: the program (a path, or a name looked up in PATH), its arguments and the
// folder it starts in (empty: ours).
struct LaunchCommand
{
    QString program;
    QStringList arguments;
    QString workingDirectory;

    bool operator==(const LaunchCommand &) const = default;
};

// Starts the application a desktop entry describes, from its Exec line: the line is split into
// words with its quoting undone, the field codes are filled in, and the program is started
// with that argument list. No shell ever sees the line or the files, so a line that counts on
// one (pipes, redirections, variables, globs, "~") is refused rather than run differently.
namespace DesktopEntryLauncher {

// The programs to start to open `files` with the entry: one, or one per file when the line
// takes a single file (%f, %u) and several are given. A line without a file field code ignores
// the files. Nothing when the entry is not an application, has no Exec line, or the line is
// broken (unclosed quotes, unquoted shell characters, unknown or misplaced field codes, more
// than one file field code, no program).
std::optional<QList<LaunchCommand>> commands(const DesktopEntry &entry, const QString &entryPath,
                                             const QStringList &files);

// Reads the entry and starts its commands detached. False when the entry cannot be read, its
// line is refused, or a program could not be started.
bool launch(const QString &entryPath, const QStringList &files);

} // namespace DesktopEntryLauncher
