#!/usr/bin/env bash
# Starts halvorn in a scratch home, waits until it is ready (its single-instance socket is
# listening), asks it to quit with SIGTERM and reports the time to ready and the peak memory.
# Usage: benchmarks/startup.sh [path/to/halvorn] [runs]
set -euo pipefail

halvorn=${1:-build/src/halvorn}
runs=${2:-5}
halvorn=$(realpath "$halvorn")

run_once() {
    local home
    home=$(mktemp -d)
    mkdir -p "$home/run" && chmod 700 "$home/run"
    export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
    local start ready pid
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$home/rss" "$halvorn" 2>/dev/null &
    pid=$!
    until [ -S "$home/run/com.brackenfold.Halvorn.socket" ]; do
        sleep 0.005
    done
    ready=$(date +%s%N)
    pkill -TERM -P "$pid" -f "$halvorn" || true
    wait "$pid" || true
    printf '%d %s\n' "$(( (ready - start) / 1000000 ))" "$(cat "$home/rss")"
    rm -rf "$home"
}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$halvorn" "$runs"
fi

echo "run  ready_ms  peak_rss_kib"
for i in $(seq 1 "$runs"); do
    read -r ms rss < <(run_once)
    printf '%3d  %8d  %12d\n' "$i" "$ms" "$rss"
done
