#!/usr/bin/env bash
# Runs halvorn on a GNOME desktop with Dash to Dock whose settings service (dconf-service) stops
# answering while the user changes layouts in Settings, as when the service hangs. The program
# runs on one core (core 0, or the core in HALVORN_CORE) under Xvfb + openbox, on a private
# session bus that starts the real dconf-service on demand, with a fresh home, the dock's settings
# schema compiled into it and XDG_CURRENT_DESKTOP=GNOME. The user's dock starts out fixed
# (dock-fixed true). Settings is opened by a second start; its sidebar and layout cards are found
# and read as a screen reader finds them (over the accessibility bus) and clicked with xdotool.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   start          until Settings shows its Layout section
#   replace        Replace chosen, until the dock's settings are handed over
#   fixed waits    dconf-service stopped (SIGSTOP), Fixed chosen, until Settings says the change
#                  waits for the service and the store's own error shows in an alert, which is
#                  then closed with its OK button
#   replace again  Replace chosen again, 3 s
#   service back   dconf-service goes on (SIGCONT), until the line that says the change waits
#                  is gone
#   settled        3 s more
#   quitting       SIGTERM, until the program ended
# What must hold: the line that says the change waits is shown within Settings, above the layout
# cards and next to them, while the change waits, and gone once it is made; once the service
# answers, the dock's settings are those of the last choice (Replace) and Settings checks the
# Replace card; after SIGTERM the user's own settings are back; no phase stalls the main thread
# 100 ms or more, and SIGTERM ends the program within 5 s with status 0.
# Prints one line a run: the seconds each wait took, the longest stall of each phase as
# whole/own (own: less the thread's wait for the core), the milliseconds SIGTERM took, and whether
# every step held. With HALVORN_SHOTS naming a folder, a picture of the screen goes there at each
# step; with HALVORN_KEEP set, the run's home stays (the program's messages are in its file
# "stderr") and its path is printed. Ends with status 1 when a run failed.
# Usage: benchmarks/dock-hand-over.sh [path/to/halvorn] [runs]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  settings_s  handed_over_s  waits_shown_s  applied_s  stall_ms(start replace fixed_waits replace_again service_back settled)  quit_ms  held"
for run in $(seq "$runs"); do
    # A bus of its own each run, so dconf-service starts afresh from the run's home.
    run_on_bus ca.desrt.dconf org.a11y.Bus <<'PYTHON' || failed=1
import atexit, json, os, shutil, signal, subprocess, sys, time
from gi.repository import GLib

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, click, end_run, finish_run, last_visible_window, mark_phase,
                          private_session, scratch_home, screenshot, seconds_until, start_watched)
from live_program import click_named as clicked_named
out = os.fdopen(3, "w")
# A failure of the run itself is told on the run's line too.
sys.stderr = out
home, folders = scratch_home("halvorn-hand-over-")
data = folders["XDG_DATA_HOME"]
schemas = home + "/schemas"
os.makedirs(schemas)
# The settings of Dash to Dock that the hand-over reaches, as the hand-over tests declare them.
shutil.copy(os.path.join(os.path.dirname(stalls), "../tests/services/handover/halvorn-test-docks.gschema.xml"),
            schemas)
subprocess.run(["glib-compile-schemas", "--strict", schemas], check=True)
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CURRENT_DESKTOP="GNOME",
                   GSETTINGS_SCHEMA_DIR=schemas, GSETTINGS_BACKEND="dconf", **folders)
# dconf-service keeps its database in the run's home too.
call = private_session(folders)

schema = "org.gnome.shell.extensions.dash-to-dock"
keys = ("dock-fixed", "autohide", "intellihide", "show-delay", "dock-position")

def dock_settings():
    """The dock's settings as the desktop reads them: name → GVariant text."""
    return {key: subprocess.run(["gsettings", "get", schema, key], env=environment, capture_output=True,
                                text=True).stdout.strip() for key in keys}

subprocess.run(["gsettings", "set", schema, "dock-fixed", "true"], env=environment, check=True)
own = dock_settings()
handed_over = dict(own, **{"dock-fixed": "false", "autohide": "true", "intellihide": "false",
                           "show-delay": "1000.0"})
subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
with open(data + "/Halvorn/config.json") as f:
    configuration = json.load(f)
configuration["layout"] = "floating"
with open(data + "/Halvorn/config.json", "w") as f:
    json.dump(configuration, f)

waits = "The desktop's settings service isn't answering"
replace = "Replace the Desktop Dock"
# The store's own error, told in an alert when the change it did not take undoes a hand-over.
alert = "The original desktop dock settings could not be restored."

def wait_until(test, seconds):
    return seconds_until(program, test, seconds, every=0.5)

def find(name, items):
    return next((item for item in items if item["name"] == name), None)

def click_named(name):
    if not clicked_named(program.pid, name):
        held.append("nothing named %s to click" % name)

def waiting_line(items):
    return next((item for item in items if item["role"] == "label" and item["name"].startswith(waits)), None)

shots = os.environ.get("HALVORN_SHOTS")
def shot(name):
    screenshot(shots, "hand-over-run%s-%s" % (run, name))

def store_pid():
    return call("GetConnectionUnixProcessID", GLib.Variant("(s)", ("ca.desrt.dconf",)), "(u)").unpack()[0]

held = []
figures = {}
mark = home + "/phase"
errors = open(home + "/stderr", "wb")
program, watcher = start_watched(halvorn, core, environment, errors, home + "/run/com.brackenfold.Halvorn.socket",
                                 stalls, mark, "start")
# Whatever goes wrong below, neither the program nor a stopped service outlives the run.
atexit.register(lambda: program.poll() is None and program.kill())
stopped = []
atexit.register(lambda: [os.kill(pid, signal.SIGCONT) for pid in stopped])

# A second start opens Settings; its sidebar then opens the Layout section.
subprocess.run(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
def layout_shown():
    items = accessible_items(program.pid)
    section = find("Layout", items)
    if section and not section["checked"]:
        click(section)
        return False
    return section is not None and find(replace, items) is not None and find("Fixed", items) is not None
figures["settings"] = wait_until(layout_shown, 60)
window = last_visible_window("^Halvorn Settings$")
shot("1-layout")
if figures["settings"] is None or window is None:
    held.append("Settings never showed the layouts")

mark_phase(mark, "replace")
click_named(replace)
figures["handed over"] = wait_until(lambda: dock_settings() == handed_over, 30)
if figures["handed over"] is None:
    held.append("Replace was not handed over: %s" % dock_settings())

mark_phase(mark, "fixed waits")
pid = store_pid()
os.kill(pid, signal.SIGSTOP)
stopped.append(pid)
click_named("Fixed")
seen = {}
def line_shown():
    items = accessible_items(program.pid)
    seen["line"] = waiting_line(items)
    seen["cards"] = [item for item in items if item["name"] in (replace, "Fixed")]
    seen["alert"] = next((item for item in items if item["name"].startswith(alert)), None)
    return seen["line"] is not None and seen["alert"] is not None
figures["waits shown"] = wait_until(line_shown, 30)
shot("2-fixed-waits")
if seen.get("line") is None:
    held.append("no line said the change waits")
elif window and seen["cards"]:
    # Within the window, seen without scrolling, and just above the cards.
    _, wx, wy, wwidth, wheight = window
    lx, ly, lwidth, lheight = seen["line"]["box"]
    top = min(item["box"][1] for item in seen["cards"])
    if not (wx <= lx and lx + lwidth <= wx + wwidth and wy <= ly and ly + lheight <= wy + wheight):
        held.append("the waiting line is outside the window: %s in %s" % (seen["line"]["box"], window[1:]))
    if not (ly + lheight <= top and top - (ly + lheight) < 80):
        held.append("the waiting line is not by the layouts: %s, cards from y %d" % (seen["line"]["box"], top))
if seen.get("alert") is None:
    held.append("no alert said the desktop dock's settings could not be restored")
# The alert read and closed as a user does, then Replace chosen again.
click_named("OK")
time.sleep(1)

mark_phase(mark, "replace again")
click_named(replace)
time.sleep(3)
items = accessible_items(program.pid)
shot("3-replace-again")
if waiting_line(items) is None:
    held.append("the waiting line went while the service still hung")

mark_phase(mark, "service back")
os.kill(pid, signal.SIGCONT)
stopped.remove(pid)
figures["applied"] = wait_until(lambda: waiting_line(accessible_items(program.pid)) is None, 60)
if figures["applied"] is None:
    held.append("the waiting line stayed after the service answered")

mark_phase(mark, "settled")
time.sleep(3)
items = accessible_items(program.pid)
shot("4-applied")
settings = dock_settings()
if settings != handed_over:
    held.append("the dock's settings are not Replace's: %s" % settings)
checked = [item["name"] for item in items if item["name"] in (replace, "Fixed") and item["checked"]]
if checked != [replace]:
    held.append("Settings checks %s, not Replace" % (checked or "no card"))

mark_phase(mark, "quitting")
watched = ("start", "replace", "fixed waits", "replace again", "service back", "settled")
stalls, quit_ms = end_run(program, watcher, watched, held)
if dock_settings() != own:
    held.append("the user's settings did not come back: %s" % dock_settings())
seconds = lambda value: "-" if value is None else "%.1f" % value
finish_run((run, seconds(figures["settings"]), seconds(figures["handed over"]), seconds(figures["waits shown"]),
            seconds(figures["applied"]), stalls), quit_ms, held, home, out)
PYTHON
done
exit "$failed"
