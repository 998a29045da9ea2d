#!/usr/bin/env bash
# Runs halvorn on Xvfb + openbox in a scratch home holding a folder whose ".directory" (where a
# Plasma file manager keeps a folder's settings, its icon among them) is a sparse file of 2 GB,
# and drives it as a user would: Folder Icons opened from the dock's menu, then that folder
# chosen through "Choose Folder…", so that the target card shows the folder and looks up the
# icon it has. benchmarks/main-thread-stalls.py watches the main thread meanwhile. Then SIGTERM,
# timed. Prints the stall figures as JSON (phases: opening the window, its settling, the open
# panel, the folder's path typed there, and the folder chosen), the time SIGTERM took in ms and
# the exit status. With SCREENSHOTS=folder it keeps a picture of each step there; with PLAIN=1
# the ".directory" is a small one, for comparison. The program runs on one core: core 0, or the
# core in HALVORN_CORE.
# Usage: benchmarks/hostile-folder-settings.sh [path/to/halvorn]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
stalls=$(realpath "$(dirname "$0")/main-thread-stalls.py")

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../tests/support/with-x.sh" 1920x1080 "$0" "$halvorn"
fi

home=$(mktemp -d)
# The runtime folder in memory, as a desktop session has it (/run/user/UID).
runtime=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$home" "$runtime"' EXIT
chmod 700 "$runtime"
ln -s "$runtime" "$home/run"
python3 - "$halvorn" "$home" "$stalls" "${SCREENSHOTS:-}" "${PLAIN:-}" "${HALVORN_CORE:-0}" <<'PYTHON'
import json, os, signal, subprocess, sys, time
halvorn, home, stalls, shots, plain, core = sys.argv[1:7]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import end_with_sigterm, last_visible_window, mark_phase, screenshot, start_watched, xdotool
data = home + "/data"
socket_path = os.path.join(home, "run", "com.brackenfold.Halvorn.socket")

folder = os.path.join(home, "Projects")
os.makedirs(folder)
with open(os.path.join(folder, ".directory"), "wb") as f:
    f.write(b"[Desktop Entry]\nIcon=/nowhere/icon.png\n")
    if not plain:
        f.truncate(2 * 1024 ** 3)
os.makedirs(data + "/Halvorn")
subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL)

marks = os.path.join(home, "phase")

environment = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=home + "/config",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=os.path.realpath(home + "/run"))
with open(os.path.join(home, "stderr"), "wb") as errors:
    program, watcher = start_watched(halvorn, core, environment, errors, socket_path, stalls, marks, "opening")
    # The dock's menu, on its empty end: its last item holds the program's menu, whose Help
    # submenu opens Folder Icons.
    dock = last_visible_window("^Halvorn Dock$")
    if dock:
        _, x, y, width, height = dock
        xdotool("mousemove", str(x + width - 4), str(y + height // 2), "click", "3")
        time.sleep(0.8)
        screenshot(shots, "1-menu")
        xdotool("key", "Up", "Right")
        time.sleep(0.5)
        xdotool("key", "Up", "Up", "Right")
        time.sleep(0.5)
        xdotool("key", "Down")
        time.sleep(0.3)
        screenshot(shots, "2-help")
        xdotool("key", "Return")
    icons = None
    deadline = time.monotonic() + 20
    while icons is None and time.monotonic() < deadline:
        time.sleep(0.5)
        icons = last_visible_window("^Folder Icons$")
    mark_phase(marks, "settling")
    time.sleep(2)
    screenshot(shots, "3-folder-icons")
    chosen = False
    if icons:
        mark_phase(marks, "dialog")
        identifier, _, _, width, _ = icons
        # "Choose Folder…" sits at the right end of the card atop the right-hand column.
        xdotool("mousemove", "--window", identifier, str(width - 86), "46", "click", "1")
        deadline = time.monotonic() + 10
        dialog = None
        while dialog is None and time.monotonic() < deadline:
            time.sleep(0.5)
            dialog = last_visible_window("Choose")
        screenshot(shots, "4-dialog")
        if dialog:
            time.sleep(1)
            mark_phase(marks, "typing")
            xdotool("type", "--delay", "20", folder)
            time.sleep(0.3)
            mark_phase(marks, "chosen")
            xdotool("key", "Return")
            chosen = True
        time.sleep(12)
        screenshot(shots, "5-chosen")
    status, quit_ms = end_with_sigterm(program)
    watcher.send_signal(signal.SIGINT)
    figures = json.loads(watcher.communicate()[0] or "{}")
print(json.dumps({"openedFolderIcons": icons is not None, "chose": chosen, "stalls": figures,
                  "quitMs": round(quit_ms), "exit": status}))
PYTHON
