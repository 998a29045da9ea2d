#!/usr/bin/env bash
# Runs halvorn through a long stretch of busy use, as a user at work drives it: background sounds
# started and stopped from their panel, other programs' sounds coming and going on the sound
# server, texts and pictures copied, the clipboard history opened over 200 entries, and other
# panels opened and closed. The program runs on one core (core 0, or the core in HALVORN_CORE)
# under Xvfb + openbox, on a private session bus with the accessibility bus, with a fresh home and
# a PulseAudio server of the run's own (a null sink). The tiles, and each panel's buttons the first
# time it shows, are found as a screen reader finds them (a walk of the whole program that keeps
# its main thread busy, so it is done that seldom); they are clicked with xdotool.
#
# The home starts with 200 texts in the clipboard history and a file of its own for the Rain
# sound, so that it is decoded as it plays. Each round, about 15 s, is a sequence of steps:
#   sound      the Background Sounds panel opened, Play Sound clicked until the server has the
#              stream, 2 s, Stop Sound clicked until the stream has gone, the panel closed
#   client     paplay plays a short sound on the server and ends: a client comes and goes
#   copies     a text copied with xclip, 2 s, one of 8 pictures of 105 to 780 kB (PNG) in turn, 2 s
#   clipboard  the Clipboard panel opened over 200 texts and up to 8 pictures, 2 s, closed
#   other      the Audio Output or the App Volume panel opened, 2 s, closed
#   rest       1 s
# benchmarks/main-thread-stalls.py watches the main thread from the outside all the while, each
# step of each half-minute a phase of its own; at each half-minute the script also reads the
# program's resident memory, threads and open files. At the end, SIGTERM, timed.
#
# Prints one line per half-minute: its longest stall as whole/own ms (own being less the thread's
# wait for the core) and the step it came in, memory in MB, threads, open files, and what the
# longest own stall was made of (main-thread-stalls.py's readings: "syscall 202" is a futex wait).
# Then the rounds, the half-minutes with a stall of 100 ms or more, the clipboard history's entries
# and pictures at the end, the milliseconds SIGTERM took and whether every step held. With
# HALVORN_KEEP set, the run's home stays (the program's messages are in its file "stderr", the
# steps that failed in "problems") and its path is printed. Ends with status 1 when a step did not
# hold, a half-minute stalled 100 ms or more, or SIGTERM took 5 s or more.
# Usage: benchmarks/busy-use.sh [path/to/halvorn] [minutes, 2 when not given]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

run=$runs
run_on_bus org.a11y.Bus <<'PYTHON'
import atexit, json, os, struct, subprocess, sys, time, uuid, wave

halvorn, stalls, core, minutes = sys.argv[1:5]
minutes = float(minutes)
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, end_with_sigterm, mark_phase, private_session, scratch_home,
                          start_sound_server, write_noise_png, xdotool)
out = os.fdopen(3, "w")
sys.stderr = out
home, folders = scratch_home("halvorn-busy-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
private_session(folders)

start_sound_server(environment)

def write_wave(path, seconds, pitch):
    with wave.open(path, "wb") as sound:
        sound.setnchannels(2)
        sound.setsampwidth(2)
        sound.setframerate(44100)
        frames = bytearray()
        for i in range(int(44100 * seconds)):
            value = int(8000 * ((i * pitch // 44100) % 2 * 2 - 1))
            frames += struct.pack("<hh", value, value)
        sound.writeframes(bytes(frames))

config_path = data + "/Halvorn/config.json"
subprocess.run([halvorn, "--write-fixture-config", config_path], check=True, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL, env=environment)
with open(config_path) as f:
    configuration = json.load(f)
configuration["clipboardEnabled"] = True
shown = next(p for p in configuration["profiles"] if p["id"] == configuration["activeProfileID"])
for kind in ("appVolume", "audioOutput", "clipboard", "backgroundSounds"):
    shown["widgets"].insert(0, {"id": str(uuid.uuid4()).upper(), "kind": kind, "options": {}, "title": ""})
with open(config_path, "w") as f:
    json.dump(configuration, f)

os.makedirs(data + "/Halvorn/Sounds", exist_ok=True)
write_wave(data + "/Halvorn/Sounds/Rain.wav", 20, 220)
write_wave(home + "/chime.wav", 0.4, 880)
os.makedirs(data + "/Halvorn/Clipboard", mode=0o700, exist_ok=True)
entries = [{"added": "2026-12-16T%02d:%02d:00Z" % (20 + i // 60 % 4, i % 60), "favourite": False,
            "id": str(uuid.uuid4()).upper(), "imageFile": "", "kind": "text",
            "value": "Copied line %d: the quarterly figures are in the shared folder, row %d." % (i, i * 7)}
           for i in range(200)]
with open(data + "/Halvorn/Clipboard/index.json", "w") as f:
    json.dump({"entries": entries, "version": 1}, f)
pictures = []
for index, kilobytes in enumerate((105, 180, 260, 340, 420, 530, 650, 780)):
    path = "%s/picture-%d.png" % (home, index)
    side = int((kilobytes * 1024 / 3) ** 0.5)
    write_noise_png(path, side, side, index)
    pictures.append(path)

held = []
mark = home + "/phase"
errors = open(home + "/stderr", "wb")
mark_phase(mark, "starting")
program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=errors)
atexit.register(lambda: program.poll() is None and program.kill())
watcher = subprocess.Popen([sys.executable, stalls, str(program.pid), "--mark", mark], stdout=subprocess.PIPE,
                           text=True)

def items():
    return accessible_items(program.pid, ("push button", "toggle button", "label"))

def windows():
    """The program's shown windows, by identifier: (x, y, width, height)."""
    found = {}
    for window in xdotool("search", "--onlyvisible", "--pid", str(program.pid)).split():
        values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split()
                      if "=" in line)
        if all(key in values for key in ("X", "Y", "WIDTH", "HEIGHT")):
            found[window] = tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
    return found

def until(test, seconds=20, every=0.2):
    began = time.monotonic()
    while time.monotonic() - began < seconds and program.poll() is None:
        if test():
            return True
        time.sleep(every)
    return False

problems = {}
def note(problem):
    """Counts the problem; what a screen reader finds then goes to the home's "problems"."""
    problems[problem] = problems.get(problem, 0) + 1
    with open(home + "/problems", "a") as f:
        f.write("%s\n%s\n" % (problem, "\n".join("  %s: %s" % (item["role"], item["name"]) for item in items())))

def click_at(x, y):
    xdotool("mousemove", str(x), str(y), "click", "1")

# The screen reader's walk of the whole program keeps its main thread busy, so it is asked as
# little as it can be: the tiles once, and each panel's buttons the first time the panel shows,
# as places within the panel's window.
tiles = {}
buttons = {}

def open_panel(tile):
    """Clicks the tile and waits for its panel's window: (identifier, geometry), or None."""
    before = windows()
    x, y, width, height = tiles[tile]["box"]
    click_at(x + width // 2, y + height // 2)
    opened = []
    def shown():
        opened[:] = [(window, box) for window, box in windows().items() if window not in before]
        return bool(opened)
    if not until(shown):
        note("the %s panel did not show" % tile)
        return None
    window, box = opened[0]
    if tile not in buttons:
        time.sleep(1)
        buttons[tile] = {item["name"]: (item["box"][0] - box[0] + item["box"][2] // 2,
                                        item["box"][1] - box[1] + item["box"][3] // 2)
                         for item in items() if item["role"] == "push button"}
    return window, box

def press(tile, panel, name):
    place = buttons[tile].get(name)
    if place is None:
        note("no %s in the %s panel" % (name, tile))
        return
    click_at(panel[1][0] + place[0], panel[1][1] + place[1])

def close_panel(tile, panel):
    press(tile, panel, "Close")
    if not until(lambda: panel[0] not in windows(), 5):
        note("the %s panel did not close" % tile)
        xdotool("windowclose", panel[0])

def playing():
    listing = subprocess.run(["pactl", "list", "sink-inputs"], env=environment, capture_output=True,
                             text=True).stdout
    return 'application.process.id = "%d"' % program.pid in listing

def copy(path, kind):
    """xclip owns the clipboard with the file's bytes until another copy takes it."""
    with open(path, "rb") as source:
        return subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", kind, "-i"], stdin=source,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)

names = ("Background Sounds", "Clipboard", "Audio Output", "App Volume")
if not until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Halvorn Dock$"],
                                    capture_output=True).stdout, 60):
    held.append("no dock window")
def found_tiles():
    tiles.update({item["name"]: item for item in items() if item["name"] in names and item["role"] == "push button"})
    return len(tiles) == len(names)
if not until(found_tiles, 90, 1):
    held.append("the dock never showed its tiles: %s" % sorted(tiles))
time.sleep(2)

began = time.monotonic()
half = -1
sizes = []
round_number = 0
owners = []
def sample():
    try:
        with open("/proc/%d/status" % program.pid) as f:
            status = dict(line.split(":", 1) for line in f if ":" in line)
        return (int(status["VmRSS"].split()[0]) / 1024, int(status["Threads"]),
                len(os.listdir("/proc/%d/fd" % program.pid)))
    except OSError:
        return (0, 0, 0)

def step(name):
    """Marks the step, within its half-minute: main-thread-stalls.py keeps each one's longest stall."""
    global half
    now = int((time.monotonic() - began) // 30)
    while half < now:
        half += 1
        sizes.append(sample())
    mark_phase(mark, "h%03d %s" % (half, name))

while not held and time.monotonic() - began < minutes * 60 and program.poll() is None:
    round_number += 1
    # The background sound, from its panel.
    step("sound")
    panel = open_panel("Background Sounds")
    if panel:
        press("Background Sounds", panel, "Play Sound")
        if not until(playing, 10):
            note("the sound did not start")
        time.sleep(2)
        press("Background Sounds", panel, "Play Sound")
        if not until(lambda: not playing(), 10):
            note("the sound did not stop")
        close_panel("Background Sounds", panel)
    # Another program's sound comes and goes.
    step("client")
    subprocess.run(["paplay", home + "/chime.wav"], env=environment, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    # A text and a picture copied.
    owners = [owner for owner in owners if owner.poll() is None]
    step("copies")
    with open(home + "/text.txt", "w") as f:
        f.write("Round %d of busy use, copied at %s" % (round_number, time.ctime()))
    owners.append(copy(home + "/text.txt", "UTF8_STRING"))
    time.sleep(2)
    owners.append(copy(pictures[round_number % len(pictures)], "image/png"))
    time.sleep(2)
    # The clipboard history.
    step("clipboard")
    panel = open_panel("Clipboard")
    if panel:
        time.sleep(2)
        close_panel("Clipboard", panel)
    # Another panel.
    other = ("Audio Output", "App Volume")[round_number % 2]
    step("other")
    panel = open_panel(other)
    if panel:
        time.sleep(2)
        close_panel(other, panel)
    step("rest")
    time.sleep(1)

mark_phase(mark, "quitting")
for owner in owners:
    if owner.poll() is None:
        owner.kill()
with open(data + "/Halvorn/Clipboard/index.json") as f:
    index = json.load(f)["entries"]
status, quit_ms = end_with_sigterm(program)
report = json.loads(watcher.communicate(timeout=30)[0] or "{}")
whole, own = report.get("phases", {}), report.get("ownPhases", {})
doing = report.get("ownPhasesDoing", {})
print("half  stall_ms(whole/own)  step  rss_mb  threads  fds  own_longest_doing", file=out)
over = 0
for number in range(half + 1):
    prefix = "h%03d " % number
    steps = [name for name in whole if name.startswith(prefix)] or [prefix]
    longest = max(steps, key=lambda name: whole.get(name, 0.0))
    longest_own = max(own.get(name, 0.0) for name in steps)
    rss, threads, fds = sizes[number] if number < len(sizes) else (0, 0, 0)
    if whole.get(longest, 0) >= 100:
        over += 1
    print("%4d  %7.1f/%-7.1f  %-9s  %6.1f  %7d  %3d  %s" % (
        number, whole.get(longest, 0.0), longest_own, longest[len(prefix):], rss, threads, fds,
        json.dumps(doing.get(max(steps, key=lambda name: own.get(name, 0.0)), {}))), file=out)
if status != 0:
    held.append("exit status %d" % status)
if quit_ms >= 5000:
    held.append("SIGTERM took %.0f ms" % quit_ms)
if over:
    held.append("%d half-minutes with a stall of 100 ms or more" % over)
for problem, count in problems.items():
    held.append("%s (%d times)" % (problem, count))
print("rounds %d, half-minutes over 100 ms: %d of %d, history: %d entries, %d pictures, starting %.1f/%.1f ms"
      % (round_number, over, half + 1, len(index), sum(1 for entry in index if entry["imageFile"]),
         whole.get("starting", 0.0), own.get("starting", 0.0)), file=out)
print("SIGTERM %.0f ms" % quit_ms, "held" if not held else "NO: " + "; ".join(held), file=out, flush=True)
if os.environ.get("HALVORN_KEEP"):
    print("kept", home, file=out)
else:
    subprocess.run(["rm", "-rf", home])
sys.exit(1 if held else 0)
PYTHON
