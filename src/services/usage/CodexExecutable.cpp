/*
 * Decides whether a file may be run as the Codex executable and picks a default one. problem
 * collects the facts from the file system, refusal judges them without touching it, and
 * firstUsable returns the first path that draws no objection.
 */
#include "services/usage/CodexExecutable.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace CodexExecutable {

// Absent facts mean the path was empty or could not be examined.
std::optional<QString> refusal(const std::optional<FileFacts> &facts, uid_t user)
{
    if (!facts || !facts->regular || !facts->executable) {
        return QStringLiteral("Select the installed Codex executable in Connection Settings.");
    }
    if (facts->owner != user && facts->owner != 0) {
        return QStringLiteral(
            "The Codex executable belongs to another user. Choose one owned by you or by root.");
    }
    // Mode 0755 shares no bit with 0022 and passes; 0775 leaves 0020 and is refused.
    if ((facts->mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("Other users can change the Codex executable. Remove its group and world "
                              "write permission, or choose another one.");
    }
    return std::nullopt;
}

std::optional<QString> problem(const QString &path)
{
    std::optional<FileFacts> facts;
    const QByteArray local = QFile::encodeName(path);
    struct stat status = {};
    // stat follows links, so a linked path is judged by its target's owner and mode.
    if (!path.isEmpty() && ::stat(local.constData(), &status) == 0) {
        facts = FileFacts { S_ISREG(status.st_mode), ::access(local.constData(), X_OK) == 0, status.st_uid,
                            status.st_mode };
    }
    return refusal(facts, ::getuid());
}

QStringList candidates(const QString &home)
{
    // Order is preference: the home folder's installations win over the system's.
    return { home + QStringLiteral("/.local/bin/codex"), home + QStringLiteral("/.npm-global/bin/codex"),
             QStringLiteral("/usr/local/bin/codex"), QStringLiteral("/usr/bin/codex") };
}

QString firstUsable(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!problem(path)) {
            return path;
        }
    }
    return {};
}

QString defaultExecutable()
{
    return firstUsable(candidates(QDir::homePath()));
}

} // namespace CodexExecutable
