#!/usr/bin/env bash
# Opens and closes widget panels again and again, as a user does all day, and reads what the
# program keeps: a closed panel must give back what it took. The dock carries a tile of each
# panel named in HALVORN_PANELS (widget kinds; by default the panels with a list and the note:
# "clipboard applications quickTodo fileShelf scratchNote"; also recentFiles, downloads,
# bookmarks, emojiRecents, openWindows and habitTracker, as a fresh home has them), over a home
# whose clipboard history holds 200 texts of 40 to 931 characters and 8 pictures, whose shelf holds 100 files, and whose
# to-do list holds 1,000 to-dos. Each panel in turn is opened by a click on its tile, shown 1 s and
# closed by its Close button, HALVORN_CYCLES times (100 by default); the program's resident memory is
# read after each close. The program runs on one core (core 0, or the core in HALVORN_CORE) under
# Xvfb + openbox, on a private session bus with the accessibility bus, with a fresh home; the tiles
# and each panel's Close button are found once, as a screen reader finds them.
#
# Prints, for each panel, resident memory after the first close and after 10, 25, 50 and all the
# cycles, and what the last half of the cycles added. Then the milliseconds SIGTERM took. Ends with
# status 1 when a panel's last half of cycles added 1 MB or more, a panel did not open or close,
# or SIGTERM took 5 s or more.
# Usage: benchmarks/panel-cycles.sh [path/to/halvorn]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

run=$runs
run_on_bus org.a11y.Bus <<'PYTHON'
import json, os, random, subprocess, sys, time, uuid

halvorn, stalls, core = sys.argv[1:4]
cycles = int(os.environ.get("HALVORN_CYCLES") or 100)
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, end_with_sigterm, mark_phase, private_session, scratch_home,
                          write_noise_png, xdotool)
out = os.fdopen(3, "w")
sys.stderr = out
kinds = (os.environ.get("HALVORN_PANELS") or "clipboard applications quickTodo fileShelf scratchNote").split()
home, folders = scratch_home("halvorn-panel-cycles-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
private_session(folders)
generator = random.Random(7)
words = ("call", "the", "plumber", "about", "kitchen", "sink", "before", "Friday", "afternoon", "and", "ask",
         "landlord", "radiator", "hall", "invoice", "quarterly", "figures", "shared", "folder", "review")

def sentence(length):
    text = ""
    while len(text) < length:
        text += generator.choice(words) + " "
    return text[:length].strip()

config_path = data + "/Halvorn/config.json"
subprocess.run([halvorn, "--write-fixture-config", config_path], check=True, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL, env=environment)
with open(config_path) as f:
    configuration = json.load(f)
configuration["clipboardEnabled"] = True
configuration["todos"] = [{"id": str(uuid.uuid4()).upper(), "text": "%d %s" % (n, sentence(170)),
                           "completed": n % 3 == 0} for n in range(1000)]
os.makedirs(home + "/Shelf")
shelf = []
for n in range(100):
    path = "%s/Shelf/%s %03d.%s" % (home, "Photo" if n % 2 else "Notes", n, "png" if n % 2 else "txt")
    if n % 2:
        write_noise_png(path, 120, 120, n)
    else:
        with open(path, "w") as f:
            f.write(sentence(200))
    shelf.append(path)
configuration["shelf"] = shelf
shown = next(p for p in configuration["profiles"] if p["id"] == configuration["activeProfileID"])
for kind in reversed(kinds):
    shown["widgets"].insert(0, {"id": str(uuid.uuid4()).upper(), "kind": kind, "options": {}, "title": ""})
with open(config_path, "w") as f:
    json.dump(configuration, f)
os.makedirs(data + "/Halvorn/Clipboard", mode=0o700, exist_ok=True)
entries = [{"added": "2026-12-16T%02d:%02d:00Z" % (20 + n // 60 % 4, n % 60), "favourite": n % 17 == 0,
            "id": str(uuid.uuid4()).upper(), "imageFile": "", "kind": "text",
            "value": sentence(40 + (n * 389) % 892)} for n in range(200)]
for n in range(8):
    name = "%s.png" % str(uuid.uuid4()).upper()
    write_noise_png(data + "/Halvorn/Clipboard/" + name, 200 + 40 * n, 200 + 40 * n, 100 + n)
    entries.insert(0, {"added": "2026-12-16T23:%02d:00Z" % n, "favourite": False, "id": str(uuid.uuid4()).upper(),
                       "imageFile": name, "kind": "image", "value": ""})
with open(data + "/Halvorn/Clipboard/index.json", "w") as f:
    json.dump({"entries": entries, "version": 1}, f)

mark = home + "/phase"
mark_phase(mark, "starting")
errors = open(home + "/stderr", "wb")
program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=errors)

def until(test, seconds=20, every=0.1):
    began = time.monotonic()
    while time.monotonic() - began < seconds and program.poll() is None:
        if test():
            return True
        time.sleep(every)
    return False

def rss_mb():
    with open("/proc/%d/status" % program.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0

def windows():
    found = {}
    for window in xdotool("search", "--onlyvisible", "--pid", str(program.pid)).split():
        values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split()
                      if "=" in line)
        if all(key in values for key in ("X", "Y", "WIDTH", "HEIGHT")):
            found[window] = tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
    return found

def items():
    return accessible_items(program.pid, ("push button",), most_children=200)

held = []
until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Halvorn Dock$"],
                             capture_output=True).returncode == 0, 60)
time.sleep(3)
# The tiles, in the order of the dock.
buttons = sorted((item for item in items() if item["role"] == "push button"), key=lambda item: item["box"][0])
dock = windows()
tiles = {}
names = {"clipboard": "Clipboard", "applications": "Applications", "quickTodo": "Todo", "fileShelf": "File Shelf",
         "scratchNote": "Quick Note", "recentFiles": "Recent Files", "downloads": "Downloads", "bookmarks": "Bookmarks",
         "emojiRecents": "Emoji", "openWindows": "Running Apps", "habitTracker": "Habit Tracker"}
for kind in kinds:
    tile = next((item for item in buttons if item["name"] == names.get(kind, kind)), None)
    if tile:
        tiles[kind] = tile
    else:
        held.append("no %s tile" % kind)

print("panel  rss_mb(first 10 25 50 last)  last_half_mb", file=out, flush=True)
for kind, tile in tiles.items():
    readings = []
    close = None
    for cycle in range(cycles):
        mark_phase(mark, kind)
        before = windows()
        x, y, width, height = tile["box"]
        xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        opened = []
        if not until(lambda: opened.extend(w for w in windows() if w not in before) or opened):
            held.append("the %s panel did not open" % kind)
            break
        window = opened[0]
        time.sleep(1)
        if close is None:
            box = windows()[window]
            found = next((item for item in items() if item["name"] == "Close"), None)
            if not found:
                held.append("no Close in the %s panel" % kind)
                break
            close = (found["box"][0] + found["box"][2] // 2 - box[0], found["box"][1] + found["box"][3] // 2 - box[1])
        box = windows().get(window)
        if box:
            xdotool("mousemove", str(box[0] + close[0]), str(box[1] + close[1]), "click", "1")
        if not until(lambda: window not in windows(), 10):
            held.append("the %s panel did not close" % kind)
            break
        time.sleep(0.3)
        readings.append(rss_mb())
    if len(readings) < 2:
        continue
    at = lambda n: readings[min(n, len(readings)) - 1]
    added = readings[-1] - readings[len(readings) // 2 - 1]
    if added >= 1.0:
        held.append("%s: %.1f MB over its last %d cycles" % (kind, added, len(readings) - len(readings) // 2))
    print("%-12s  %.1f %.1f %.1f %.1f %.1f  %+.2f" % (kind, readings[0], at(10), at(25), at(50), readings[-1], added),
          file=out, flush=True)

status, quit_ms = end_with_sigterm(program)
if status != 0:
    held.append("exit status %d" % status)
if quit_ms >= 5000:
    held.append("SIGTERM took %.0f ms" % quit_ms)
print("SIGTERM %.0f ms" % quit_ms, "held" if not held else "NO: " + "; ".join(held), file=out, flush=True)
if os.environ.get("HALVORN_KEEP"):
    print("kept", home, file=out)
else:
    subprocess.run(["rm", "-rf", home])
sys.exit(1 if held else 0)
PYTHON
