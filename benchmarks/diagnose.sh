#!/usr/bin/env bash
# Times the evidence run, `halvorn --diagnose`, into a scratch folder in a scratch home, and in
# the same run its sibling `halvorn --snapshot` at one density as the peer: wall time, CPU time
# of the process and its peak memory, the machine's load before each. Ends with status 1 when a
# run failed or did not write its 88 pictures.
# Usage: benchmarks/diagnose.sh [path/to/halvorn] [runs]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
runs=${2:-3}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/halvorn-diagnose.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/run"

# Prints "wall s, CPU s, peak MB" of one run of the program with the arguments.
measure() {
    env HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" \
        /usr/bin/time -f "%e %U %S %M" -o "$scratch/time" "$halvorn" "$@" >/dev/null 2>"$scratch/err"
    read -r wall user system peak <"$scratch/time"
    awk -v w="$wall" -v u="$user" -v s="$system" -v m="$peak" \
        'BEGIN { printf "%.1f s wall, %.1f s CPU, %.0f MB peak", w, u + s, m / 1024 }'
}

status=0
for run in $(seq 1 "$runs"); do
    rm -rf "$scratch/evidence"
    echo "run $run: load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
    echo "  --diagnose: $(measure --diagnose --output "$scratch/evidence")"
    pictures=$(find "$scratch/evidence" -name '*.png' | wc -l)
    if [ "$pictures" -ne 88 ] || [ ! -s "$scratch/evidence/diagnostics.json" ]; then
        echo "  --diagnose wrote $pictures pictures"
        status=1
    fi
    echo "  peer --snapshot at density 1: $(measure --snapshot --output "$scratch/snapshot.json" --snapshot-densities 1)"
done
exit "$status"
