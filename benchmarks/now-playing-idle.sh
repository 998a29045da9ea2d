#!/usr/bin/env bash
# Counts how often an idle Halvorn wakes while it follows a paused media player: the main
# thread's wake-ups and CPU and the switches of all its threads over a stretch of seconds, once
# with the fixture dock alone and once with a now-playing tile added that follows the desktop's
# players, where one player (fake-mpris-player) is paused. The player is asked on the heartbeat's
# 2 s beat, on the media worker; a paused track's time stands still.
# Runs in a scratch home on an Xvfb with openbox and a session bus of its own.
# Usage: benchmarks/now-playing-idle.sh [path/to/halvorn] [path/to/fake-mpris-player] [seconds]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
player=$(realpath "${2:-build/tests/support/fake-mpris-player}")
seconds=${3:-30}
script=$(realpath "$0")

if [ -z "${HALVORN_IDLE_INNER:-}" ]; then
    export HALVORN_IDLE_INNER=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$script" "$halvorn" "$player" "$seconds"
fi

wm_home=$(mktemp -d)
HOME="$wm_home" XDG_CONFIG_HOME="$wm_home/config" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$player" halvornidle Paused </dev/null >/dev/null 2>&1 &
fake=$!
trap 'kill "$wm" "$fake" 2>/dev/null || true; rm -rf "$wm_home"' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.05
done

# Voluntary plus involuntary context switches of all threads together.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'
}

# The times the main thread went to sleep so far: each one ends in a wake-up.
main_sleeps() {
    awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status"
}

# The CPU time of the main thread so far, in clock ticks.
main_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/task/$1/stat"
}

measure() {
    local label=$1 playing=$2 home pid all ticks sleeps threads
    home=$(mktemp -d)
    mkdir -p "$home/run" && chmod 700 "$home/run"
    export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
    "$halvorn" --write-fixture-config "$home/data/Halvorn/config.json" >/dev/null 2>&1
    python3 - "$home/data/Halvorn/config.json" "$playing" <<'PY'
import json, sys, uuid
path, playing = sys.argv[1], sys.argv[2] == "yes"
with open(path) as f:
    config = json.load(f)
config["layout"] = "fixed"
config.pop("rememberedMediaSource", None)
if playing:
    shown = next(p for p in config["profiles"] if p["id"] == config["activeProfileID"])
    shown["widgets"].append({"id": str(uuid.uuid4()).upper(), "kind": "nowPlayingExpanded", "options": {}, "title": ""})
    config["rememberedMediaSource"] = "system"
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
    all=$(switches "$pid")
    ticks=$(main_ticks "$pid")
    sleeps=$(main_sleeps "$pid")
    sleep "$seconds"
    all=$(($(switches "$pid") - all))
    ticks=$(($(main_ticks "$pid") - ticks))
    sleeps=$(($(main_sleeps "$pid") - sleeps))
    threads=$(ls /proc/"$pid"/task | wc -l)
    kill -TERM "$pid"
    wait "$pid" || true
    rm -rf "$home"
    awk -v l="$label" -v a="$all" -v s="$seconds" -v w="$sleeps" -v t="$ticks" -v n="$threads" \
        -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%-22s %11.2f %13.2f %11.2f %8d\n", l, a / s, w / s, 100 * t / hz / s, n }'
}

echo "idle for ${seconds} s, pointer still, one player paused on the bus"
echo "dock                   all-thr-sw/s  main-wakes/s  main-cpu-%  threads"
measure "fixture" no
measure "fixture + now playing" yes
