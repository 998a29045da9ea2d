#!/usr/bin/env bash
# Runs halvorn idle in a scratch home for a while and reports what it costs doing nothing: the
# CPU time it used and how often it woke up (voluntary and involuntary context switches of all
# its threads) over the measured window, after it became ready.
# Usage: benchmarks/idle.sh [path/to/halvorn] [seconds] [config.json to start from]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
seconds=${2:-60}
config=${3:-}

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../tests/support/with-x.sh" --bare 1920x1080 "$0" "$halvorn" "$seconds" "$config"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" "$home/data/Halvorn" && chmod 700 "$home/run"
if [ -n "$config" ]; then
    cp "$config" "$home/data/Halvorn/config.json"
else
    "$halvorn" --write-fixture-config "$home/data/Halvorn/config.json"
fi
socket="$home/run/com.brackenfold.Halvorn.socket"

HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/run" dbus-run-session -- "$halvorn" 2>"$home/stderr" &
launcher=$!

# The program itself, once its main loop answers.
pid=
for _ in $(seq 1 600); do
    pid=$(pgrep -n -f "^$halvorn\$" || true)
    if [ -n "$pid" ] && [ -S "$socket" ] && python3 - "$socket" <<'PYTHON'
import socket, sys
client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
client.settimeout(1)
client.connect(sys.argv[1])
client.sendall(b"identity\n")
sys.exit(0 if client.makefile("rb").readline().endswith(b"\n") else 1)
PYTHON
    then
        break
    fi
    sleep 0.1
done
if [ -z "$pid" ]; then
    echo "halvorn did not become ready" >&2
    exit 1
fi

# CPU ticks (user + system) and context switches summed over the threads.
measure() {
    local ticks=0 switches=0
    for task in /proc/"$pid"/task/*; do
        read -r -a stat < <(sed 's/^.*) //' "$task/stat")
        ticks=$(( ticks + stat[11] + stat[12] ))
        switches=$(( switches + $(awk '/ctxt_switches/ { s += $2 } END { print s }' "$task/status") ))
    done
    echo "$ticks $switches"
}

echo "measuring pid $pid ($(cat /proc/$pid/comm))" >&2
sleep 2
read -r ticks0 switches0 <<<"$(measure)"
sleep "$seconds"
read -r ticks1 switches1 <<<"$(measure)"
hz=$(getconf CLK_TCK)
cpu_ms=$(( (ticks1 - ticks0) * 1000 / hz ))
printf 'idle %ss: cpu %d ms (%s%%), wake-ups %d (%s/s)\n' "$seconds" "$cpu_ms" \
    "$(awk -v c="$cpu_ms" -v s="$seconds" 'BEGIN { printf "%.2f", c / (s * 10) }')" \
    "$(( switches1 - switches0 ))" \
    "$(awk -v w="$(( switches1 - switches0 ))" -v s="$seconds" 'BEGIN { printf "%.1f", w / s }')"

kill -TERM "$pid" 2>/dev/null || true
wait "$launcher" || true
