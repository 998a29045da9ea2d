#!/usr/bin/env bash
# Runs halvorn over one long list and opens it, as a user with that much does: HALVORN_LIST names
# the list, HALVORN_COUNT how long it is.
#   todos      (10,000) a To-dos tile first on the dock, that many to-dos of about 170 characters,
#              every third one done
#   shelf      (500, the shelf's cap) a File Shelf tile first, that many files on the shelf: plain
#              texts, or pictures of 400 × 300 pixels with HALVORN_SHELF=pictures
#   clipboard  (94) a Clipboard tile first, clipboard history on, that many ordinary texts of 40 to
#              931 characters in the history
#   folders    (5,000) a Folder tile first, that many folders in the list of folders whose icon
#              was changed (customized-folders.json, 1.5 MB at 5,000); the Folder Icons window is
#              opened from the tile's panel
# The program runs on one core (core 0, or the core in HALVORN_CORE) under Xvfb + openbox, on a
# private session bus with the accessibility bus, with a fresh home. Tiles and buttons are found as
# a screen reader finds them, walking at most 200 children of any one item, and clicked with
# xdotool.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   starting     until the dock window exists (the main loop is not running yet)
#   start        until the tile shows
#   opening      the tile clicked, until its panel's window shows (60 s at most), then 2 s
#   finding      the panel's controls found by the screen reader's walk (not judged)
#   window       folders only: "Folder Icon…" clicked, until the Folder Icons window shows, then 2 s
#   scrolling    the list scrolled to its end with the wheel, then 2 s
#   adding       todos only: a to-do typed into the entry and Return pressed, then 2 s
#   closing      the panel (and window) closed, then 2 s
#   quitting     SIGTERM, until the program ended
# With HALVORN_QUIT_AT_ONCE set (todos), SIGTERM follows the Return that adds the to-do at once, the
# panel still open and nothing waited for: the to-do must still be saved, and the quit take less
# than 5 s.
# Prints one line a run: the longest stall of each judged phase as whole/own (own: less the
# thread's wait for the core), resident memory before opening, with the list open and after
# closing, the milliseconds SIGTERM took, whether the to-do added was saved (todos), and whether
# every step held. A step does not hold when a stall reached 100 ms, SIGTERM took 5 s or more, a
# window did not show or the to-do added is not in the saved settings. With HALVORN_SHOTS naming a
# folder, a picture of the screen goes there at each step; with HALVORN_KEEP set, the run's home
# stays and its path is printed. Ends with status 1 when a run failed.
# Usage: benchmarks/long-lists.sh [path/to/halvorn] [runs]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  list  count  stall_ms(start opening [window] scrolling [adding] closing)  rss_mb(before open after)  quit_ms  kept  held"
for run in $(seq "$runs"); do
    run_on_bus org.a11y.Bus <<'PYTHON' || failed=1
import json, os, random, subprocess, sys, time, uuid

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, click, end_run, fixture_config_with_tile_first, mark_phase,
                          private_session, scratch_home, screenshot, seconds_until, start_watched_from_launch,
                          write_noise_png, xdotool)
out = os.fdopen(3, "w")
sys.stderr = out
listed = os.environ.get("HALVORN_LIST") or "todos"
defaults = {"todos": 10000, "shelf": 500, "clipboard": 94, "folders": 5000}
kinds = {"todos": ("quickTodo", "Todo"), "shelf": ("fileShelf", "File Shelf"),
         "clipboard": ("clipboard", "Clipboard"), "folders": ("folderLauncher", "Folder")}
count = int(os.environ.get("HALVORN_COUNT") or defaults[listed])
# To-dos: SIGTERM as soon as Return is pressed on the new to-do, the panel still open.
quit_at_once = listed == "todos" and bool(os.environ.get("HALVORN_QUIT_AT_ONCE"))
kind, tile_name = kinds[listed]
home, folders = scratch_home("halvorn-long-lists-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
private_session(folders)
config_path = data + "/Halvorn/config.json"
fixture_config_with_tile_first(halvorn, config_path, environment, kind)
generator = random.Random(run)
words = ("call", "the", "plumber", "about", "kitchen", "sink", "before", "Friday", "afternoon", "and", "ask",
         "landlord", "radiator", "hall", "invoice", "quarterly", "figures", "shared", "folder", "review")

def sentence(length):
    text = ""
    while len(text) < length:
        text += generator.choice(words) + " "
    return text[:length].strip()

with open(config_path) as f:
    configuration = json.load(f)
added = "Water the plants before noon %s" % run
if listed == "todos":
    configuration["todos"] = [{"id": str(uuid.uuid4()).upper(), "text": "%d %s" % (n, sentence(170)),
                               "completed": n % 3 == 0} for n in range(count)]
elif listed == "shelf":
    pictures = os.environ.get("HALVORN_SHELF") == "pictures"
    os.makedirs(home + "/Shelf")
    shelf = []
    for n in range(count):
        path = "%s/Shelf/%s %04d.%s" % (home, "Photo" if pictures else "Notes", n, "png" if pictures else "txt")
        if pictures:
            write_noise_png(path, 400, 300, n)
        else:
            with open(path, "w") as f:
                f.write(sentence(400) + "\n")
        shelf.append(path)
    configuration["shelf"] = shelf
elif listed == "clipboard":
    configuration["clipboardEnabled"] = True
    os.makedirs(data + "/Halvorn/Clipboard", mode=0o700, exist_ok=True)
    entries = [{"added": "2026-12-16T%02d:%02d:00Z" % (20 + n // 60 % 4, n % 60), "favourite": n % 17 == 0,
                "id": str(uuid.uuid4()).upper(), "imageFile": "", "kind": "text",
                "value": sentence(40 + (n * 389) % 892)} for n in range(count)]
    with open(data + "/Halvorn/Clipboard/index.json", "w") as f:
        json.dump({"entries": entries, "version": 1}, f)
elif listed == "folders":
    records = [{"id": str(uuid.uuid4()).upper(), "path": "%s/Projects/%s project %05d" % (home, sentence(60), n),
                "identity": {"device": 2049, "inode": 100000 + n}, "iconID": "sunset", "iconName": "Sunset",
                "updated": 787000000 + n} for n in range(count)]
    with open(data + "/Halvorn/customized-folders.json", "w") as f:
        json.dump({"folders": records, "version": 1}, f, indent=2, sort_keys=True)
with open(config_path, "w") as f:
    json.dump(configuration, f)

shots = os.environ.get("HALVORN_SHOTS")
def shot(name):
    screenshot(shots, "long-lists-%s-run%s-%s" % (listed, run, name))

def rss_mb():
    try:
        with open("/proc/%d/status" % program.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0

def windows():
    return set(xdotool("search", "--onlyvisible", "--pid", str(program.pid)).split())

def geometry(window):
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split()
                  if "=" in line)
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

def items():
    return accessible_items(program.pid, ("push button", "toggle button", "text", "label", "list", "list item"),
                            most_children=200)

def named(name, role=None):
    return next((item for item in items() if item["name"] == name and (role is None or item["role"] == role)),
                None)

def wheel_down(x, y, clicks):
    xdotool("mousemove", str(x), str(y))
    for _ in range(clicks // 20):
        xdotool("click", "--repeat", "20", "--delay", "10", "5")

held = []
rss = []
mark = home + "/phase"
errors = open(home + "/stderr", "wb")
program, watcher = start_watched_from_launch(halvorn, core, environment, errors, stalls, mark)
if seconds_until(program, lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Halvorn Dock$"],
                                                 capture_output=True).returncode == 0, 60) is None:
    held.append("no dock window")
mark_phase(mark, "start")
tile = []
if seconds_until(program, lambda: tile.append(named(tile_name, "push button")) or tile[-1], 90) is None:
    held.append("no %s tile" % tile_name)
time.sleep(2)
shot("1-dock")
rss.append(rss_mb())

watched = ["start", "opening"]
mark_phase(mark, "opening")
before = windows()
if tile and tile[-1]:
    click(tile[-1])
opened = []
if seconds_until(program, lambda: opened.extend(windows() - before) or opened, 60, 0.2) is None:
    held.append("the panel did not show")
time.sleep(2)
shot("2-panel")

mark_phase(mark, "finding")
panel_window = opened[0] if opened else None
# Where the wheel scrolls the list, and what closes the panel.
close = named("Close", "push button") if panel_window else None
over = None
entry = None
if panel_window:
    if listed == "todos":
        entry = named("New todo", "text")
        if entry:
            over = (entry["box"][0] + entry["box"][2] // 2, entry["box"][1] + entry["box"][3] + 120)
    elif listed == "shelf":
        refresh = named("Refresh", "push button")
        if refresh:
            over = (refresh["box"][0] + 120, refresh["box"][1] + refresh["box"][3] + 120)
    elif listed == "clipboard":
        footer = named("Clear History", "push button")
        if footer:
            over = (footer["box"][0] + 120, footer["box"][1] - 120)
if not close:
    held.append("no Close button")

if listed == "folders":
    watched.append("window")
    mark_phase(mark, "window")
    button = named("Folder Icon\u2026", "push button")
    before = windows()
    if button:
        click(button)
    icons = []
    if seconds_until(program, lambda: icons.extend(w for w in windows() - before
                                                   if "Folder Icons" in xdotool("getwindowname", w)) or icons,
                     60, 0.2) is None:
        held.append("the Folder Icons window did not show")
    time.sleep(2)
    shot("3-window")
    mark_phase(mark, "finding")
    caption = next((item for item in items() if item["name"].endswith(" changed") and item["role"] == "label"),
                   None)
    if caption:
        over = (caption["box"][0] + 40, caption["box"][1] + caption["box"][3] + 40)
    else:
        held.append("no changed folders")

rss.append(rss_mb())
watched.append("scrolling")
mark_phase(mark, "scrolling")
if over:
    wheel_down(over[0], over[1], 4000 if count > 1000 else 600)
else:
    held.append("no list to scroll")
time.sleep(2)
shot("4-scrolled")

if listed == "todos":
    watched.append("adding")
    mark_phase(mark, "adding")
    if entry:
        click(entry)
        time.sleep(0.3)
        xdotool("type", "--delay", "30", added)
        xdotool("key", "Return")
    else:
        held.append("no entry for a new to-do")
    if not quit_at_once:
        time.sleep(2)
        shot("5-added")

if quit_at_once:
    rss.append(rss_mb())
else:
    watched.append("closing")
    mark_phase(mark, "closing")
    if listed == "folders" and icons:
        xdotool("windowclose", icons[0])
    if close:
        click(close)
    if panel_window and seconds_until(program, lambda: panel_window not in windows(), 10, 0.2) is None:
        held.append("the panel did not close")
    time.sleep(2)
    rss.append(rss_mb())
    shot("6-closed")

mark_phase(mark, "quitting")
stalls_text, quit_ms = end_run(program, watcher, watched, held)
kept = "-"
if listed == "todos":
    try:
        with open(config_path) as f:
            saved = json.load(f)["todos"]
        kept = "yes" if any(item["text"] == added for item in saved) and len(saved) == count + 1 else "NO"
    except (OSError, ValueError, KeyError):
        kept = "NO"
    if kept != "yes":
        held.append("the to-do added was not saved")
rss += [0.0] * (3 - len(rss))
print(run, listed, count, stalls_text, "%.1f %.1f %.1f" % tuple(rss), "%.0f" % quit_ms, kept,
      "yes" if not held else "NO: " + "; ".join(held), file=out, flush=True)
if os.environ.get("HALVORN_KEEP"):
    print("kept", home, file=out)
else:
    subprocess.run(["rm", "-rf", home])
sys.exit(1 if held else 0)
PYTHON
done
exit "$failed"
