#include "app/ClaudeHookMode.h"

#include "model/usage/ClaudeHookRecord.h"

#include <chrono>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view claudeHookSwitch = "--claude-hook";

// The index of the switch's first occurrence, or 0.
int claudeHookSwitchIndex(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == claudeHookSwitch) {
            return i;
        }
    }
    return 0;
}

} // namespace

namespace ClaudeHookMode {

bool requested(int argc, char *argv[])
{
    return claudeHookSwitchIndex(argc, argv) > 0;
}

int run(int argc, char *argv[])
{
    const int index = claudeHookSwitchIndex(argc, argv);
    // The folder is the argument after the switch; without one there is nowhere to write.
    if (index > 0 && index + 1 < argc) {
        ClaudeHookRecord::writeEvent(STDIN_FILENO, argv[index + 1], [] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            return std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
        });
    }
    return 0;
}

} // namespace ClaudeHookMode
