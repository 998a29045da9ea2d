#!/usr/bin/env bash
# Runs halvorn on a fresh desktop with an App Switcher tile first on the dock, maps 300 windows
# (twelve programs sharing 299 windows, 25 each but the twelfth with 24, and one more program with
# one, their right-to-left titles one to twelve phrases long; the last window in the list carries a
# green icon), or as many as HALVORN_WINDOWS says, then starts the program with them open
# ("starting" until its dock window shows, not judged: the main loop does not run yet; "settling"
# until 8 s after the start), opens the tile's panel ("opening"), scrolls its list to the end
# ("scrolling"), clicks Refresh Windows with the list at the end ("refresh"), ends the programs
# while the panel shows and refreshes it ("closing"), and sends SIGTERM, timed.
# benchmarks/main-thread-stalls.py watches the main thread meanwhile. Prints the stall monitor's
# JSON, whether the scroll brought the last row into view (its green icon in a picture of the
# panel), the program's resident memory after the windows came, after the scroll and after they
# went, the main thread's processor time in each phase, and the time SIGTERM took. Ends with
# status 1 when the last row was not reached, a judged phase stalled the main thread 100 ms or
# more or the program did not end within 5 s. The program runs on one core: core 0, or the core
# in HALVORN_CORE.
# Usage: benchmarks/window-switcher-many.sh [path/to/halvorn] [path/to/x11-test-window]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
windows=$(realpath "${2:-build/tests/support/x11-test-window}")

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../tests/support/with-x.sh" 1920x1080 "$0" "$halvorn" "$windows"
fi

core=${HALVORN_CORE:-0}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
python3 - "$halvorn" "$home" "$windows" "$(dirname "$(realpath "$0")")/main-thread-stalls.py" "$core" \
    "${HALVORN_WINDOWS:-300}" <<'PYTHON'
import json, os, subprocess, sys, time, uuid
halvorn, home, maker, monitor, core, count = sys.argv[1:7]
count = int(count)
sys.path.insert(0, os.path.dirname(monitor))
from live_program import end_with_sigterm, last_visible_window, mark_phase, window_geometry, xdotool
data = home + "/data"
config_path = data + "/Halvorn/config.json"
subprocess.run([halvorn, "--write-fixture-config", config_path], check=True, stdout=subprocess.DEVNULL)
with open(config_path) as f:
    configuration = json.load(f)
configuration["profiles"][0]["widgets"].insert(0, {"id": str(uuid.uuid4()).upper(), "kind": "appSwitcher",
                                                   "options": {}, "title": ""})
with open(config_path, "w") as f:
    json.dump(configuration, f)

def cpu_ms(pid):
    """The main thread's processor time so far, in ms."""
    with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
        return int(f.read().split()[0]) / 1e6

def green_pixels(x, y, width, height):
    """How many pixels of the screen's rectangle are the last window's icon's pure green."""
    picture = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                              "-depth", "8", "ppm:-"], capture_output=True).stdout
    # A binary PPM: "P6", width, height and the largest value, apart by white space, then RGB bytes.
    fields = picture.split(None, 4)
    if len(fields) < 5 or fields[0] != b"P6":
        return 0
    pixels = fields[4]
    return sum(1 for i in range(0, len(pixels) - 2, 3)
               if pixels[i] < 40 and pixels[i + 1] > 215 and pixels[i + 2] < 40)

def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0

mark = home + "/phase"
environment = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=home + "/config",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run")
phrase = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u0645\u0631\u062d\u0628\u0627 "

def listed_windows():
    """The windows on the window manager's client list (wmctrl lists 1,024 at most)."""
    listing = subprocess.run(["xprop", "-root", "-len", "1000000", "_NET_CLIENT_LIST"], capture_output=True,
                             text=True).stdout
    return listing.count("0x")

listed_before = listed_windows()
# All but one window shared by twelve programs, the first ones taking one more each.
share, more = divmod(count - 1, 12)
makers = [subprocess.Popen([maker, "--instance", "many%d" % n, "--class", "Many%d" % n, "--title",
                            (phrase * (n + 1)).strip(), "--windows", str(share + (1 if n < more else 0)),
                            "--size", "320x200"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for n in range(12)]
# The list is ordered by app name, then title; an app without a desktop entry is named by its
# windows' class, so Omega's one window, its title beginning with the last Hebrew letter, comes
# last. Its green icon shows that the scroll reached the end.
makers.append(subprocess.Popen([maker, "--instance", "omega", "--class", "Omega", "--title",
                                "\u05ea\u05dd " + (phrase * 12).strip(), "--windows", "1", "--size", "320x200",
                                "--icon"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
mapped = time.monotonic()
while listed_windows() < listed_before + count and time.monotonic() - mapped < 300:
    time.sleep(0.5)
time.sleep(5)
memory = []
# The main thread's processor time in each phase, from its start to the next one's.
spent = {}
current = [None, 0.0]

def phase(name):
    now = cpu_ms(program.pid)
    if current[0]:
        spent[current[0]] = now - current[1]
    current[:] = [name, now]
    mark_phase(mark, name)

with open(os.path.join(home, "stderr"), "wb") as errors:
    mark_phase(mark, "starting")
    started = time.monotonic()
    program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                               stderr=errors)
    watcher = subprocess.Popen([sys.executable, monitor, str(program.pid), "--mark", mark],
                               stdout=subprocess.PIPE, text=True)
    while window_geometry("^Halvorn Dock$") is None and time.monotonic() - started < 60:
        time.sleep(0.1)
    phase("settling")
    time.sleep(max(0.0, 8 - (time.monotonic() - started)))
    memory.append(rss_mb(program.pid))
    phase("opening")
    dock = window_geometry("^Halvorn Dock$")
    xdotool("mousemove", str(dock["X"] + 40), str(dock["Y"] + dock["HEIGHT"] // 2), "click", "1")
    time.sleep(3)
    panel = last_visible_window("App Switcher")
    phase("scrolling")
    if panel:
        _, x, y, width, height = panel
        xdotool("mousemove", str(x + width // 2), str(y + height - 120))
        # Two wheel clicks a row.
        for _ in range(max(60, count // 5)):
            xdotool("click", "--repeat", "10", "--delay", "15", "5")
    time.sleep(2)
    memory.append(rss_mb(program.pid))
    last_row_seen = bool(panel) and green_pixels(x, y, width, height) > 0
    phase("refresh")
    if panel:
        # Refresh Windows sits at the top left of the panel's content.
        xdotool("mousemove", str(x + 60), str(y + 90), "click", "1")
    time.sleep(3)
    phase("closing")
    for process in makers:
        process.terminate()
    for process in makers:
        process.wait()
    time.sleep(1)
    if panel:
        xdotool("mousemove", str(x + 60), str(y + 90), "click", "1")
    time.sleep(5)
    memory.append(rss_mb(program.pid))
    phase("quit")
    time.sleep(0.1)
    status, quit_ms = end_with_sigterm(program)
    report = watcher.communicate()[0].strip()
    print(report)
print("panel found: %s" % bool(panel))
print("last row in view after the scroll: %s" % last_row_seen)
print("resident memory: %.1f MB with the windows, %.1f MB scrolled to the end, %.1f MB once they went"
      % tuple(memory))
print("main thread's processor time: " + ", ".join("%s %.0f ms" % item for item in spent.items()))
print("SIGTERM took %.0f ms, exit status %d" % (quit_ms, status))
phases = json.loads(report or "{}").get("phases", {})
stalled = any(phases.get(name, 0) >= 100 for name in ("settling", "opening", "scrolling", "refresh", "closing"))
sys.exit(0 if panel and last_row_seen and not stalled and quit_ms < 5000 and status == 0 else 1)
PYTHON
