#pragma once

// `--claude-hook <folder>`: Claude Code runs it at every hook event with the event on standard
// input. It turns the event into an activity record in the folder and ends, always with status
// 0 and without a word. It uses no Qt, so that the launcher runs it before the program itself
// is loaded.
namespace ClaudeHookMode {

// Whether the command line asks for the hook: the switch anywhere after the program's path.
bool requested(int argc, char *argv[]);

int run(int argc, char *argv[]);

} // namespace ClaudeHookMode
