#!/usr/bin/env bash
# Counts how often an idle Halvorn wakes while it shows two metric tiles (CPU and download
# speed), or the widget kinds given, and nothing else: the main thread's sleeps (each ends in a wake-up), its context
# switches and its CPU time over a stretch of seconds. The heartbeat wakes it once a second and
# takes the system sample on every second beat, inside that same wake-up; nothing else should.
# Runs in a scratch home on an Xvfb with openbox of its own.
# Usage: benchmarks/metrics-idle.sh [path/to/halvorn] [seconds] [kind,kind...]
set -euo pipefail

halvorn=${1:-build/src/halvorn}
seconds=${2:-30}
kinds=${3:-cpu,networkDownload}
halvorn=$(realpath "$halvorn")
script=$(realpath "$0")

if [ -z "${HALVORN_IDLE_INNER:-}" ]; then
    export HALVORN_IDLE_INNER=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$script" "$halvorn" "$seconds" "$kinds"
fi

wm_home=$(mktemp -d)
home=$(mktemp -d)
HOME="$wm_home" XDG_CONFIG_HOME="$wm_home/config" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$wm_home" "$home"' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.05
done

# The main thread's voluntary and involuntary switches, and its CPU time in clock ticks.
main_field() {
    awk -v key="$2" '$1 == key":" { print $2 }' "/proc/$1/task/$1/status"
}
main_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/task/$1/stat"
}

mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
"$halvorn" --write-fixture-config "$home/data/Halvorn/config.json" >/dev/null 2>&1
python3 - "$home/data/Halvorn/config.json" "$kinds" <<'PY'
import json, sys, uuid
path, kinds = sys.argv[1], sys.argv[2].split(",")
with open(path) as f:
    config = json.load(f)
config["layout"] = "fixed"
shown = next(p for p in config["profiles"] if p["id"] == config["activeProfileID"])
shown["widgets"] = [{"id": str(uuid.uuid4()).upper(), "kind": kind, "options": {}, "title": ""}
                    for kind in kinds]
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
sleeps=$(main_field "$pid" voluntary_ctxt_switches)
forced=$(main_field "$pid" nonvoluntary_ctxt_switches)
ticks=$(main_ticks "$pid")
sleep "$seconds"
sleeps=$(($(main_field "$pid" voluntary_ctxt_switches) - sleeps))
forced=$(($(main_field "$pid" nonvoluntary_ctxt_switches) - forced))
ticks=$(($(main_ticks "$pid") - ticks))
kill -TERM "$pid"
wait "$pid" || true

echo "idle for ${seconds} s showing ${kinds}, pointer still"
echo "main-wakes/s  main-forced/s  main-cpu-%"
awk -v w="$sleeps" -v f="$forced" -v t="$ticks" -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%12.2f  %13.2f  %10.2f\n", w / s, f / s, 100 * t / hz / s }'
