#!/usr/bin/env bash
# Runs halvorn with an App Switcher tile first on its dock while many windows come and go at once,
# as when a session restores its programs: twenty programs start together, each with a window of
# its own (ten of them carry their own icon, none has a desktop entry), and later ten programs map
# a hundred windows each. The program runs on one core (core 0, or the core in HALVORN_CORE) under
# Xvfb + openbox, on a private session bus with the accessibility bus, with a fresh home; the
# dock's apps are found as a screen reader finds them, between the phases, never during one.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while (the phases marked * are the ones judged):
#   starting     until the dock window exists (the main loop is not running yet)
#   start        until the dock answers a screen reader, then 2 s
#   programs *   the twenty programs started together, 6 s
#   (check)      until the dock shows all twenty
#   ended *      the twenty programs ended together, 6 s
#   (check)      until the dock shows none of them
#   mapping *    ten programs of a hundred windows started together, until the window manager
#                lists all 1,000 windows, then 3 s
#   opening *    the App Switcher tile clicked, its panel listing the 1,000 windows, 4 s
#   closing *    the ten programs ended, until the window manager lists none of their windows,
#                then Refresh Windows clicked, 4 s
#   quitting     SIGTERM, until the program ended
# Prints one line a run: the seconds until the dock showed the twenty programs, the longest stall
# of each judged phase as whole/own (own: less the thread's wait for the core), the milliseconds
# SIGTERM took, and whether every step held: the twenty shown and then gone, the panel open, no
# stall of 100 ms or more in a judged phase, and the end within 5 s with status 0. With
# HALVORN_SHOTS naming a folder, a picture of the screen goes there at each step; with
# HALVORN_KEEP set, the run's home stays, with the stall watcher's whole report (stalls.json), and
# its path is printed. Ends with status 1 when a run failed.
# Usage: benchmarks/windows-at-once.sh [path/to/halvorn] [runs] (x11-test-window is taken from
# beside the program's build: build/tests/support/x11-test-window)
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  shown_s  stall_ms(programs ended mapping opening closing)  quit_ms  held"
for run in $(seq "$runs"); do
    run_on_bus org.a11y.Bus <<'PYTHON' || failed=1
import atexit, os, subprocess, sys, time

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, end_run, finish_run, fixture_config_with_tile_first,
                          last_visible_window, mark_phase, private_session, scratch_home, screenshot,
                          seconds_until, start_watched_from_launch, window_geometry, xdotool)
out = os.fdopen(3, "w")
home, folders = scratch_home("halvorn-windows-at-once-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
private_session(folders)
maker = os.path.join(os.path.dirname(halvorn), "..", "tests", "support", "x11-test-window")

config_path = data + "/Halvorn/config.json"
fixture_config_with_tile_first(halvorn, config_path, environment, "appSwitcher")

shots = os.environ.get("HALVORN_SHOTS")
def shot(name):
    screenshot(shots, "windows-at-once-run%s-%s" % (run, name))

names = ["Program %d" % n for n in range(1, 21)]
def programs_shown():
    """How many of the twenty programs the dock shows; None when the dock does not answer."""
    items = accessible_items(program.pid)
    if not items:
        return None
    found = {item["name"] for item in items}
    return sum(1 for name in names if name in found)

def listed_windows():
    return len(subprocess.run(["wmctrl", "-l"], capture_output=True, text=True).stdout.splitlines())

started = []
def start(arguments):
    process = subprocess.Popen([maker, *arguments], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(process)
    return process

def end(processes):
    for process in processes:
        process.terminate()
    for process in processes:
        process.wait()

atexit.register(lambda: end([p for p in started if p.poll() is None]))

held = []
mark = home + "/phase"
errors = open(home + "/stderr", "wb")
program, watcher = start_watched_from_launch(halvorn, core, environment, errors, stalls, mark)
if seconds_until(program, lambda: window_geometry("^Halvorn Dock$") is not None, 60) is None:
    held.append("no dock window")
mark_phase(mark, "start")
if seconds_until(program, lambda: programs_shown() is not None, 60) is None:
    held.append("the dock did not answer a screen reader")
time.sleep(2)

mark_phase(mark, "programs")
programs = [start(["--instance", "program%d" % n, "--class", "Program%d" % n, "--title", names[n - 1],
                   "--size", "320x200"] + (["--icon"] if n % 2 else [])) for n in range(1, 21)]
time.sleep(6)
mark_phase(mark, "check")
shown_s = seconds_until(program, lambda: programs_shown() == len(names), 60)
if shown_s is None:
    held.append("the dock did not show the twenty programs")
shot("1-programs")

mark_phase(mark, "ended")
end(programs)
time.sleep(6)
mark_phase(mark, "check again")
if seconds_until(program, lambda: programs_shown() == 0, 60) is None:
    held.append("the dock still showed programs that ended")

mark_phase(mark, "mapping")
listed_before = listed_windows()
many = [start(["--instance", "many%d" % n, "--class", "Many%d" % n, "--title", "Many %d" % n, "--windows", "100",
               "--size", "320x200"]) for n in range(1, 11)]
if seconds_until(program, lambda: listed_windows() >= listed_before + 1000, 120, 0.5) is None:
    held.append("the window manager did not list the 1,000 windows")
time.sleep(3)
shot("2-mapped")

mark_phase(mark, "opening")
dock = window_geometry("^Halvorn Dock$")
if dock:
    xdotool("mousemove", str(dock["X"] + 40), str(dock["Y"] + dock["HEIGHT"] // 2), "click", "1")
time.sleep(4)
panel = last_visible_window("App Switcher")
if not panel:
    held.append("no App Switcher panel")
shot("3-opened")

mark_phase(mark, "closing")
end(many)
if seconds_until(program, lambda: listed_windows() <= listed_before, 120, 0.5) is None:
    held.append("the window manager still listed the windows")
if panel:
    # Refresh Windows sits at the top left of the panel's content.
    _, x, y, width, height = panel
    xdotool("mousemove", str(x + 60), str(y + 90), "click", "1")
time.sleep(4)
shot("4-closed")

mark_phase(mark, "quitting")
if os.environ.get("HALVORN_KEEP"):
    # The watcher's whole report, with what the main thread did in each phase's longest stall.
    communicate = watcher.communicate
    def keep_report(timeout=None):
        report, errors = communicate(timeout=timeout)
        with open(home + "/stalls.json", "w") as f:
            f.write(report or "")
        return report, errors
    watcher.communicate = keep_report
judged = ["programs", "ended", "mapping", "opening", "closing"]
stall_text, quit_ms = end_run(program, watcher, judged, held)
finish_run([run, "%.1f" % shown_s if shown_s is not None else "-", stall_text], quit_ms, held, home, out)
PYTHON
done
exit "$failed"
