#!/usr/bin/env bash
# Runs halvorn on a fresh desktop, opens the panel of the dock's Applications tile (whose list
# starts watching the application folders) and, while it stays open, moves a folder of 23,000
# desktop entries in as XDG_DATA_HOME/applications ("landing": one change, the list is read again
# and reaches the panel's rows), then writes a tenth as many more into it one by one ("writing":
# a change after every few, one rescan at the end). benchmarks/main-thread-stalls.py watches the
# main thread meanwhile; then the panel is closed, the command bar searched over the new list,
# ten more entries written while it shows its results ("bar": the rescan lands in the open bar)
# and the bar closed, and SIGTERM is sent, timed. Prints the stall monitor's JSON (phases
# "settling", "landing", "writing", "search", "bar", "quit") and the time SIGTERM took. Ends with
# status 1 when the program did not end by itself within 5 s. The program runs on one core: core
# 0, or the core in HALVORN_CORE.
# Usage: benchmarks/installed-apps-rescan.sh [path/to/halvorn] [entries]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
entries=${2:-23000}

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../tests/support/with-x.sh" 1920x1080 "$0" "$halvorn" "$entries"
fi

core=${HALVORN_CORE:-0}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" "$home/system" && chmod 700 "$home/run"
python3 - "$halvorn" "$home" "$entries" "$(dirname "$(realpath "$0")")/main-thread-stalls.py" "$core" <<'PYTHON'
import os, subprocess, sys, time
halvorn, home, entries, monitor, core = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
sys.path.insert(0, os.path.dirname(monitor))
from live_program import end_with_sigterm, mark_phase, window_geometry, xdotool
data = home + "/data"
subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL)
applications = data + "/applications"
os.makedirs(data + "/staging")

mark = home + "/phase"

first = ["Alpine", "Atlas", "Beacon", "Cedar", "Comet", "Delta", "Ember", "Fable", "Falcon", "Garnet",
         "Harbor", "Iris", "Juniper", "Kestrel", "Lumen", "Maple", "Meadow", "Nimbus", "Onyx", "Orbit"]
second = ["Notes", "Studio", "Editor", "Viewer", "Player", "Monitor", "Manager", "Reader", "Writer",
          "Browser", "Recorder", "Tracker", "Mixer", "Sync", "Backup", "Console", "Designer", "Scanner"]

environment = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_DATA_DIRS=home + "/system",
                   XDG_CONFIG_HOME=home + "/config", XDG_CACHE_HOME=home + "/cache",
                   XDG_RUNTIME_DIR=home + "/run")
mark_phase(mark, "settling")
with open(os.path.join(home, "stderr"), "wb") as errors:
    program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                               stderr=errors)
    watcher = subprocess.Popen([sys.executable, monitor, str(program.pid), "--mark", mark],
                               stdout=subprocess.PIPE, text=True)
    time.sleep(6)
    # The Applications tile, the first on the dock: its panel lists the installed applications.
    dock = window_geometry("^Halvorn Dock$")
    xdotool("mousemove", str(dock["X"] + 40), str(dock["Y"] + dock["HEIGHT"] // 2), "click", "1")
    time.sleep(2)
    def write(folder, n):
        name = "%s %s %d" % (first[n % 20], second[(n // 20) % 18], n)
        with open("%s/org.example.app%d.desktop" % (folder, n), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=%s\nExec=true\n" % name)
    for n in range(entries):
        write(data + "/staging", n)
    mark_phase(mark, "landing")
    os.rename(data + "/staging", applications)
    time.sleep(15)
    mark_phase(mark, "writing")
    for n in range(entries, entries + entries // 10):
        write(applications, n)
    time.sleep(15)
    xdotool("key", "Escape")
    time.sleep(1)
    mark_phase(mark, "search")
    xdotool("key", "ctrl+alt+space")
    time.sleep(1)
    xdotool("type", "--delay", "60", "kestrel")
    time.sleep(2)
    # The bar stays open on its results while a few more entries bring a rescan of them all.
    mark_phase(mark, "bar")
    for n in range(entries + entries // 10, entries + entries // 10 + 10):
        write(applications, n)
    time.sleep(10)
    xdotool("key", "Escape")
    time.sleep(1)
    mark_phase(mark, "quit")
    time.sleep(0.1)
    status, quit_ms = end_with_sigterm(program)
    print(watcher.communicate()[0].strip())
print("SIGTERM took %.0f ms, exit status %d" % (quit_ms, status))
sys.exit(0 if quit_ms < 5000 and status == 0 else 1)
PYTHON
