#!/usr/bin/env bash
# Counts how often an idle Halvorn wakes while the pointer rests, and what its main thread spends:
# the context switches of the process (all threads, and its main thread alone) and the main
# thread's CPU time over a stretch of seconds, once with a fixed dock (no pointer watch) and once
# with a dock that reveals at the bottom edge (pointer watch on). The dock shows the fixture's
# widgets plus a clock with a seconds hand, so one tile draws every second.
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

# The times the main thread went to sleep so far (its voluntary switches): each one ends in a
# wake-up. Involuntary switches count too in the columns above, and grow on a busy machine.
main_sleeps() {
    awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status"
}

# The CPU time of the main thread so far, in clock ticks.
main_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/task/$1/stat"
}

# The switches between two readings, summed over the threads; a thread that started in between
# counts from zero, one that ended is left out.
difference() {
    awk 'NR == FNR { before[$1] = $2; next } { n += $2 - before[$1] } END { print n + 0 }' "$1" "$2"
}

measure() {
    local layout=$1 home pid all main ticks sleeps
    home=$(mktemp -d)
    mkdir -p "$home/run" && chmod 700 "$home/run"
    export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
    "$halvorn" --write-fixture-config "$home/data/Halvorn/config.json" >/dev/null 2>&1
    python3 - "$home/data/Halvorn/config.json" "$layout" <<'PY'
import json, sys, uuid
path, layout = sys.argv[1], sys.argv[2]
with open(path) as f:
    config = json.load(f)
config["layout"] = layout
shown = next(p for p in config["profiles"] if p["id"] == config["activeProfileID"])
shown["widgets"].append({"id": str(uuid.uuid4()).upper(), "kind": "timeSeconds", "options": {}, "title": ""})
with open(path, "w") as f:
    json.dump(config, f, indent=2, sort_keys=True)
PY
    xdotool mousemove 960 540
    "$halvorn" >/dev/null 2>&1 &
    pid=$!
    until [ -S "$home/run/com.brackenfold.Halvorn.socket" ]; do
        sleep 0.05
    done
    # Let start-up work and the first refreshes settle.
    sleep 5
    switches "$pid" >"$home/before"
    ticks=$(main_ticks "$pid")
    sleeps=$(main_sleeps "$pid")
    sleep "$seconds"
    ticks=$(($(main_ticks "$pid") - ticks))
    sleeps=$(($(main_sleeps "$pid") - sleeps))
    switches "$pid" >"$home/after"
    kill -TERM "$pid"
    wait "$pid" || true
    all=$(difference "$home/before" "$home/after")
    main=$(difference <(grep "^$pid " "$home/before") <(grep "^$pid " "$home/after"))
    rm -rf "$home"
    awk -v l="$layout" -v a="$all" -v m="$main" -v s="$seconds" -v w="$sleeps" -v t="$ticks" \
        -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%-13s %8d %8d %12.2f %13.2f %11.2f\n", l, a, m, m / s, w / s, 100 * t / hz / s }'
}

echo "idle for ${seconds} s, pointer still, a seconds clock shown"
echo "layout        all-thr  main-thr  main-per-sec  main-wakes/s  main-cpu-%"
measure fixed
measure revealBottom
