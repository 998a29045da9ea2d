#pragma once

#include "app/CommandLine.h"

// `--claude-hook <folder>`: Claude Code runs it at every hook event with the event on standard
// input. It turns the event into an activity record in the folder and ends, always with status
// 0 and without a word, before any application object exists.
namespace ClaudeHookMode {

int run(const CommandLine &commandLine);

} // namespace ClaudeHookMode
