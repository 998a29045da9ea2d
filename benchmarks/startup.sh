#!/usr/bin/env bash
# Starts halvorn in a scratch home, waits until its main loop answers on the single-instance
# socket, asks it to quit there (as a newer build would), and reports each run: the time until
# the answer, the peak memory and the exit status. Ends with status 1 when a run failed.
# Usage: benchmarks/startup.sh [path/to/halvorn] [runs]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
runs=${2:-5}

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../tests/support/with-x.sh" --bare 1920x1080 "$0" "$halvorn" "$runs"
fi

# Sends one line to the socket once it exists and prints the time of the answer (ns since the
# epoch); fails when no answer comes within the time given.
ask() {
    python3 - "$@" <<'PYTHON'
import os, socket, sys, time
path, line, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
deadline = time.monotonic() + seconds
while True:
    try:
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.settimeout(max(0.01, deadline - time.monotonic()))
        client.connect(path)
        break
    except OSError:
        client.close()
        if time.monotonic() >= deadline:
            sys.exit(1)
        time.sleep(0.002)
try:
    client.sendall(line.encode() + b"\n")
    answer = client.makefile("rb").readline()
except OSError:
    sys.exit(1)
if not answer.endswith(b"\n"):
    sys.exit(1)
print(time.time_ns())
PYTHON
}

# Prints "ready_ms peak_rss_kib exit_status"; "-" for what a failed run never reached.
run_once() {
    local home start answered pid status=0 ready=- rss=-
    home=$(mktemp -d)
    mkdir -p "$home/run" && chmod 700 "$home/run"
    local socket="$home/run/com.brackenfold.Halvorn.socket"
    start=$(date +%s%N)
    # A session bus of its own, so that the desktop services it starts live in the scratch home.
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/run" \
        dbus-run-session -- /usr/bin/time -f "%M" -o "$home/rss" "$halvorn" 2>"$home/stderr" &
    pid=$!
    if answered=$(ask "$socket" identity 60); then
        ready=$(( (answered - start) / 1000000 ))
        ask "$socket" quit 10 >/dev/null || kill -TERM "$pid" 2>/dev/null || true
    else
        kill -TERM "$pid" 2>/dev/null || true
        status=1
    fi
    wait "$pid" || status=$?
    if [ -s "$home/rss" ]; then
        rss=$(tail -n 1 "$home/rss")
    fi
    if [ "$status" -ne 0 ] && [ -s "$home/stderr" ]; then
        sed 's/^/    /' "$home/stderr" >&2
    fi
    echo "$ready $rss $status"
    rm -rf "$home"
}

failed=0
echo "run  ready_ms  peak_rss_kib  exit"
for i in $(seq 1 "$runs"); do
    read -r ms rss status <<<"$(run_once)"
    printf '%3d  %8s  %12s  %4s\n' "$i" "$ms" "$rss" "$status"
    if [ "$status" != 0 ]; then
        failed=1
    fi
done
exit "$failed"
