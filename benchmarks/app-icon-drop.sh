#!/usr/bin/env bash
# Runs halvorn on Xvfb + openbox in a scratch home with a launcher tile on the dock, and drives
# the app icon editor as a user would: "App Icon…" from the tile's menu, a PNG of 7000 x 7000
# pixels (about 60 KB, one grey) dragged from another program's window (file_drag_source, built
# with the benchmarks) and dropped on the editor, then "Use This Picture" (Return).
# benchmarks/main-thread-stalls.py watches the main thread meanwhile. Then SIGTERM, timed. Prints
# the stall figures as JSON (phases: opening the editor, the drop and its loading, the use) and the
# time SIGTERM took in ms and the exit status. The program runs on one core: core 0, or the core
# in HALVORN_CORE. With SCREENSHOTS=folder it keeps a picture of each step there; with PLAIN=1 the
# picture is a small one (16 x 16), for comparison.
# Usage: benchmarks/app-icon-drop.sh [path/to/halvorn] [path/to/file_drag_source]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
source=$(realpath "${2:-$(dirname "$halvorn")/../benchmarks/file_drag_source}")
stalls=$(realpath "$(dirname "$0")/main-thread-stalls.py")

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../tests/support/with-x.sh" 1920x1080 "$0" "$halvorn" "$source"
fi

home=$(mktemp -d)
# The runtime folder in memory, as a desktop session has it (/run/user/UID).
runtime=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$home" "$runtime"' EXIT
chmod 700 "$runtime"
ln -s "$runtime" "$home/run"
python3 - "$halvorn" "$source" "$home" "$stalls" "${SCREENSHOTS:-}" "${PLAIN:-}" "${HALVORN_CORE:-0}" <<'PYTHON'
import json, os, signal, struct, subprocess, sys, time, zlib
halvorn, source, home, stalls, shots, plain, core = sys.argv[1:8]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (end_with_sigterm, last_visible_window, mark_phase, put_launcher_first,
                          screenshot, start_watched, xdotool)
data = home + "/data"
socket_path = os.path.join(home, "run", "com.brackenfold.Halvorn.socket")

def png(side):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    # Eight-bit grey, one value throughout: a small file that decodes to a huge picture.
    rows = zlib.compressobj(9)
    packed = b"".join(rows.compress(b"\x00" + b"\x80" * side) for _ in range(side)) + rows.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", packed) + chunk(b"IEND", b""))

picture = os.path.join(home, "Pictures", "small.png" if plain else "huge.png")
os.makedirs(os.path.dirname(picture))
with open(picture, "wb") as f:
    f.write(png(16 if plain else 7000))

entry = os.path.join(data, "applications", "quokka-viewer.desktop")
os.makedirs(os.path.dirname(entry))
with open(entry, "w") as f:
    f.write("[Desktop Entry]\nType=Application\nName=Quokka Viewer\nExec=true\nIcon=image-x-generic\n")
os.makedirs(data + "/Halvorn")
subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL)
put_launcher_first(data + "/Halvorn/config.json", entry)

def wait_for(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = last_visible_window(name)
        if found:
            return found
        time.sleep(0.2)
    return None

marks = os.path.join(home, "phase")

environment = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=home + "/config",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=os.path.realpath(home + "/run"))
dropped = used = None
with open(os.path.join(home, "stderr"), "wb") as errors:
    program, watcher = start_watched(halvorn, core, environment, errors, socket_path, stalls, marks, "opening")
    # The launcher tile is the dock's first; its menu's third item is "App Icon…".
    dock = last_visible_window("^Halvorn Dock$")
    editor = None
    if dock:
        _, x, y, width, height = dock
        xdotool("mousemove", str(x + height // 2), str(y + height // 2), "click", "3")
        time.sleep(0.8)
        screenshot(shots, "1-tile-menu")
        xdotool("key", "Down", "Down", "Down", "Return")
        editor = wait_for("^App Icon$", 20)
    time.sleep(2)
    screenshot(shots, "2-editor")
    if editor:
        # The other program's window, away from the editor.
        dragger = subprocess.Popen([source, picture], env=dict(os.environ, HOME=home), stdout=subprocess.PIPE,
                                   text=True)
        origin = wait_for("^Drag Source$", 20)
        if origin:
            identifier, sx, sy, swidth, sheight = origin
            _, ex, ey, ewidth, eheight = editor
            start = (ex + ewidth + 120, ey + 80)
            xdotool("windowmove", "--sync", identifier, str(start[0] - swidth // 2), str(start[1] - sheight // 2))
            time.sleep(1)
            target = (ex + ewidth // 2, ey + eheight // 2)
            mark_phase(marks, "drop")
            commands = ["mousemove", str(start[0]), str(start[1]), "sleep", "0.3", "mousedown", "1"]
            for step in range(1, 21):
                commands += ["sleep", "0.05", "mousemove", str(start[0] + (target[0] - start[0]) * step // 20),
                             str(start[1] + (target[1] - start[1]) * step // 20)]
            xdotool(*commands)
            dropped = dragger.stdout.readline().strip()
            # The picture is read, decoded and shaped meanwhile.
            time.sleep(6)
            screenshot(shots, "3-dropped")
            mark_phase(marks, "settled")
            xdotool("windowactivate", "--sync", editor[0])
            time.sleep(1)
            mark_phase(marks, "use")
            xdotool("key", "Return")
            time.sleep(6)
            used = True
            screenshot(shots, "4-used")
        if dragger.poll() is None:
            dragger.kill()
    mark_phase(marks, "quitting")
    status, quit_ms = end_with_sigterm(program)
    watcher.send_signal(signal.SIGINT)
    figures = json.loads(watcher.communicate()[0] or "{}")
print(json.dumps({"openedEditor": editor is not None, "dropped": dropped, "used": bool(used),
                  "stalls": figures, "quitMs": round(quit_ms), "exit": status}))
PYTHON
