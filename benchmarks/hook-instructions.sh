#!/usr/bin/env bash
# Counts the instructions one run of Claude Code's hook executes (`halvorn --claude-hook`, one
# event on standard input), the loader's work included, beside /bin/true started the same way.
# Instruction counts do not move with the machine's load, which a wall time on a shared machine
# does. Needs valgrind.
# Usage: benchmarks/hook-instructions.sh [path/to/halvorn] [another halvorn to compare]
set -euo pipefail

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
event='{"session_id":"bench","hook_event_name":"PreToolUse","tool_name":"Bash"}'

count() {
    local label=$1
    shift
    local collected
    collected=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <<<"$event" 2>&1 \
        | sed -n 's/.*Collected : //p')
    printf '%-40s %12s instructions\n' "$label" "$collected"
}

count "hook ($(realpath "${1:-build/src/halvorn}"))" "${1:-build/src/halvorn}" --claude-hook "$folder/a"
if [ -n "${2:-}" ]; then
    count "hook ($(realpath "$2"))" "$2" --claude-hook "$folder/b"
fi
count "/bin/true" /bin/true
