#include "app/ClaudeHookMode.h"

#include "services/usage/ClaudeActivity.h"

#include <QDateTime>
#include <unistd.h>

namespace ClaudeHookMode {

int run(const CommandLine &commandLine)
{
    if (const std::optional<QString> folder = commandLine.value(QStringLiteral("--claude-hook"))) {
        ClaudeActivity::writeEvent(STDIN_FILENO, *folder, QDateTime::currentDateTimeUtc());
    }
    return 0;
}

} // namespace ClaudeHookMode
