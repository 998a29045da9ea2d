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

# One run, driven by a client that is up before the program starts: the clock starts when the
# client launches the program, so the interpreter's own start is no part of the figure. Prints
# "ready_ms peak_rss_kib exit_status"; "-" for what a failed run never reached.
run_once() {
    local home
    home=$(mktemp -d)
    mkdir -p "$home/run" && chmod 700 "$home/run"
    python3 - "$halvorn" "$home" <<'PYTHON'
import os, signal, socket, subprocess, sys, time
halvorn, home = sys.argv[1], sys.argv[2]
path = os.path.join(home, "run", "com.brackenfold.Halvorn.socket")

# Sends one line once the socket exists; the time of the answer (monotonic ns), or None when none
# came within the seconds given.
def ask(line, seconds):
    deadline = time.monotonic() + seconds
    while True:
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            client.settimeout(max(0.01, deadline - time.monotonic()))
            client.connect(path)
            client.sendall(line.encode() + b"\n")
            answer = client.makefile("rb").readline()
            return time.monotonic_ns() if answer.endswith(b"\n") else None
        except OSError:
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.002)
        finally:
            client.close()

environment = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CONFIG_HOME=home + "/config",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run")
with open(os.path.join(home, "stderr"), "wb") as errors:
    start = time.monotonic_ns()
    # A session bus of its own, so that the desktop services it starts live in the scratch home.
    program = subprocess.Popen(["dbus-run-session", "--", "/usr/bin/time", "-f", "%M", "-o", home + "/rss", halvorn],
                               env=environment, stdin=subprocess.DEVNULL, stderr=errors)
    answered = ask("identity", 60)
    ready = "-" if answered is None else str((answered - start) // 1_000_000)
    if answered is None or ask("quit", 10) is None:
        program.send_signal(signal.SIGTERM)
    try:
        status = program.wait(60)
    except subprocess.TimeoutExpired:
        program.kill()
        status = program.wait()
if answered is None and status == 0:
    status = 1
rss = "-"
try:
    with open(home + "/rss") as measured:
        rss = measured.read().split()[-1]
except (OSError, IndexError):
    pass
if status != 0:
    with open(os.path.join(home, "stderr"), errors="replace") as errors:
        for line in errors:
            sys.stderr.write("    " + line)
print(ready, rss, status)
PYTHON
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
