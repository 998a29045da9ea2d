#!/usr/bin/env bash
# Counts how often an idle Halvorn wakes while the pointer rests: the context switches of the
# process (all threads, and its main thread alone) over a stretch of seconds, once with a fixed
# dock (no pointer watch) and once with a dock that reveals at the bottom edge (pointer watch on).
# The two should match: a resting pointer wakes neither the pointer watch nor the frame timer.
# Runs in a scratch home on an Xvfb with openbox of its own.
# Usage: benchmarks/dock-idle.sh [path/to/halvorn] [seconds]
set -euo pipefail

halvorn=${1:-build/src/halvorn}
seconds=${2:-30}
halvorn=$(realpath "$halvorn")
script=$(realpath "$0")

if [ -z "${HALVORN_IDLE_INNER:-}" ]; then
    export HALVORN_IDLE_INNER=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$script" "$halvorn" "$seconds"
fi

wm_home=$(mktemp -d)
HOME="$wm_home" XDG_CONFIG_HOME="$wm_home/config" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$wm_home"' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.05
done

# Voluntary plus involuntary context switches of each thread: "tid count" lines.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v t="${task##*/}" '/ctxt_switches/ { n += $2 } END { print t, n + 0 }' "$task/status" 2>/dev/null
    done
}

# The switches between two readings, summed over the threads; a thread that started in between
# counts from zero, one that ended is left out.
difference() {
    awk 'NR == FNR { before[$1] = $2; next } { n += $2 - before[$1] } END { print n + 0 }' "$1" "$2"
}

measure() {
    local layout=$1 home pid all main
    home=$(mktemp -d)
    mkdir -p "$home/run" && chmod 700 "$home/run"
    export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
    "$halvorn" --write-fixture-config "$home/data/Halvorn/config.json" >/dev/null 2>&1
    sed -i "s/\"layout\": \"fixed\"/\"layout\": \"$layout\"/" "$home/data/Halvorn/config.json"
    xdotool mousemove 960 540
    "$halvorn" >/dev/null 2>&1 &
    pid=$!
    until [ -S "$home/run/com.brackenfold.Halvorn.socket" ]; do
        sleep 0.05
    done
    # Let start-up work and the first refreshes settle.
    sleep 5
    switches "$pid" >"$home/before"
    sleep "$seconds"
    switches "$pid" >"$home/after"
    kill -TERM "$pid"
    wait "$pid" || true
    all=$(difference "$home/before" "$home/after")
    main=$(difference <(grep "^$pid " "$home/before") <(grep "^$pid " "$home/after"))
    rm -rf "$home"
    awk -v l="$layout" -v a="$all" -v m="$main" -v s="$seconds" \
        'BEGIN { printf "%-13s %8d %8d %12.2f\n", l, a, m, m / s }'
}

echo "idle for ${seconds} s, pointer still"
echo "layout        all-thr  main-thr  main-per-sec"
measure fixed
measure revealBottom
