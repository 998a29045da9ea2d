#!/usr/bin/env bash
# Runs `halvorn --command-bar-latency` over generated application folders of 1,000 to 10,000
# desktop entries, pinned to one core, and prints one line per count: p50, p95, p99 and max in
# milliseconds. Each named program is run in turn at each count (the first is measured, the
# others are its peers in the same run).
#   benchmarks/command-bar-apps.sh [core] [iterations] halvorn [peer-halvorn...]
# The names are those of an application folder: a word, often a second, sometimes a version.
set -euo pipefail

core=${1:-0}
iterations=${2:-200}
shift 2 || true
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    programs=(build/src/halvorn)
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

first=(Alpine Atlas Beacon Cedar Comet Delta Ember Fable Falcon Garnet Harbor Iris Juniper Kestrel
    Lumen Maple Meadow Nimbus Onyx Orbit Pebble Quartz Raven Sable Summit Tidal Umber Vertex Willow
    Zephyr Photo Sound Text System Screen Disk Network Mail Calendar Terminal)
second=(Notes Studio Editor Viewer Player Monitor Manager Reader Writer Browser Recorder Tracker
    Mixer Sync Backup Console Designer Scanner Converter Keeper Planner Builder Canvas Client Server
    Lab Pad Desk Flow Works Suite Center Tools Hub Box Kit Deck Board Cast Shot Preferences Utility
    Capture Share Search Find Code Maps Chat Stream)

mkdir -p "$scratch/data/applications" "$scratch/system" "$scratch/config" "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"
made=0
for count in 1000 2000 3000 4000 4500 5000 6000 8000 10000; do
    while [ "$made" -lt "$count" ]; do
        name="${first[made % 40]} ${second[(made / 40) % 50]}"
        if [ $((made % 7)) -eq 3 ]; then
            name="$name $((made % 12 + 1))"
        fi
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\n' "$name" \
            >"$scratch/data/applications/org.example.app$made.desktop"
        made=$((made + 1))
    done
    for program in "${programs[@]}"; do
        report=$(env -i PATH="$PATH" HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS="$scratch/system" \
            XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" \
            QT_QPA_PLATFORM=offscreen taskset -c "$core" "$program" --command-bar-latency "$iterations" || true)
        figures=$(awk '$1 ~ /^p(50|95|99)$|^max$/ { printf "%s %s  ", $1, $2 }' <<<"$report")
        echo "$count apps  $program  $figures"
    done
done
