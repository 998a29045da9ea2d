#!/usr/bin/env bash
# Runs halvorn with reminders tiles while the desktop's calendar service (evolution-data-server)
# goes away and comes back, as when its processes end during a session and a client starts it
# again. The program runs on one core (core 0, or the core in HALVORN_CORE) under Xvfb + openbox,
# on a private session bus that starts the real service from service files of its own (see
# tests/support/with-service-folder-bus.sh), with a fresh home whose personal task list holds one
# task due today. The dock shows a Next Reminder and a Due Today tile. What the tiles say is read
# as a screen reader reads it (their accessibility descriptions, over the accessibility bus); the
# Due Today panel's message too while the service is away.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   starting           until the dock window exists (the main loop is not running yet)
#   start              until both tiles show the task
#   tiles shown        3 s with the task shown
#   EDS killed         the service's processes ended (SIGTERM, or the signal named in
#                      HALVORN_EDS_SIGNAL such as KILL, to each process owning one of its names
#                      on the bus), until the tiles say it couldn't be reached
#   unreachable shown  the Due Today panel opened and read, closed again, then 3 s
#   EDS back           the service started by a call (StartServiceByName of its registry), until
#                      both tiles show the task again
#   read again         3 s with the task shown
#   quitting           SIGTERM, until the program ended
# Prints one line a run: the seconds each wait took, the longest stall of each phase as
# whole/own (own: less the thread's wait for the core), the milliseconds SIGTERM took, and whether
# every step held. With HALVORN_SHOTS naming a folder, a picture of the screen goes there at each
# step; with HALVORN_KEEP set, the run's home stays (the program's messages are in its file
# "stderr") and its path is printed. Ends with status 1 when a run failed.
# Usage: benchmarks/eds-comes-back.sh [path/to/halvorn] [runs]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  shown_s  unreachable_s  back_s  stall_ms(start tiles_shown eds_killed unreachable_shown eds_back read_again)  quit_ms  held"
for run in $(seq "$runs"); do
    # A bus of its own each run, so the service starts afresh from the run's home.
    run_on_bus org.gnome.evolution.dataserver. ca.desrt.dconf org.a11y.Bus <<'PYTHON' || failed=1
import atexit, json, os, signal, subprocess, sys, time, uuid
from gi.repository import GLib

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, end_run, finish_run, mark_phase, private_session, scratch_home,
                          screenshot, seconds_until, xdotool)
out = os.fdopen(3, "w")
home, folders = scratch_home("halvorn-eds-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
# The services the bus starts live in the run's home too.
call = private_session(folders)

# One task due an hour ago today (or at the day's first minute), so Due Today shows it too.
due = time.localtime(max(time.time() - 3600, time.mktime(time.localtime()[:3] + (0, 1, 0, 0, 0, -1))))
tasks = data + "/evolution/tasks/system"
os.makedirs(tasks)
with open(tasks + "/tasks.ics", "w", newline="") as f:
    f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Benchmark//EN\r\nBEGIN:VTODO\r\n"
            "UID:bank@benchmark\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Call the bank\r\n"
            "DUE:%s\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n" % time.strftime("%Y%m%dT%H%M%S", due))
subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
with open(data + "/Halvorn/config.json") as f:
    configuration = json.load(f)
shown = next(p for p in configuration["profiles"] if p["id"] == configuration["activeProfileID"])
shown["widgets"][:0] = [{"id": str(uuid.uuid4()).upper(), "kind": kind, "options": {}, "title": ""}
                        for kind in ("remindersNext", "remindersToday")]
with open(data + "/Halvorn/config.json", "w") as f:
    json.dump(configuration, f)

def read():
    """(name, description, (x, y, width, height)) of each button and label."""
    return [(item["name"], item["description"], item["box"]) for item in accessible_items(program.pid)]

def tiles():
    """The descriptions of the two reminders tiles, by their names."""
    found = {}
    for name, description, _ in read():
        if name in ("Next Reminder", "Due Today") and name not in found:
            found[name] = description
    return found

def wait_until(test, seconds):
    return seconds_until(program, test, seconds)

def both(words):
    def test():
        seen = tiles()
        last[:] = [seen]
        return len(seen) == 2 and all(words in description for description in seen.values())
    return test

mark = home + "/phase"

shots = os.environ.get("HALVORN_SHOTS")
def shot(name):
    screenshot(shots, "eds-run%s-%s" % (run, name))

def service_pids():
    names = call("ListNames", reply="(as)").unpack()[0]
    pids = set()
    for name in names:
        if name.startswith("org.gnome.evolution.dataserver."):
            try:
                pids.add(call("GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)").unpack()[0])
            except GLib.Error:
                pass
    return pids

last = [{}]
held = []
figures = {}
mark_phase(mark, "starting")
errors = open(home + "/stderr", "wb")
program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=errors)
# Whatever goes wrong below, the program does not outlive the run.
atexit.register(lambda: program.poll() is None and program.kill())
watcher = subprocess.Popen([sys.executable, stalls, str(program.pid), "--mark", mark], stdout=subprocess.PIPE,
                           text=True)
if wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Halvorn Dock$"],
                                     capture_output=True).returncode == 0, 60) is None:
    held.append("no dock window")
mark_phase(mark, "start")
figures["shown"] = wait_until(both("Call the bank"), 120)
shot("1-tiles-shown")
if figures["shown"] is None:
    held.append("the task never showed: %s" % last[0])
mark_phase(mark, "tiles shown")
time.sleep(3)

mark_phase(mark, "EDS killed")
ended = service_pids()
for pid in ended:
    os.kill(pid, getattr(signal, "SIG" + os.environ.get("HALVORN_EDS_SIGNAL", "TERM")))
gone = wait_until(lambda: not service_pids(), 20)
figures["unreachable"] = wait_until(both("Couldn't be reached"), 60)
shot("2-unreachable")
if gone is None or figures["unreachable"] is None:
    held.append("the tiles did not say unreachable: %s" % last[0])
if any("All caught up" in description for description in last[0].values()):
    held.append("a tile said All caught up")
mark_phase(mark, "unreachable shown")
# The Due Today tile clicked, as a user opens its panel.
box = next((box for name, _, box in read() if name == "Due Today"), (0, 0, 0, 0))
xdotool("mousemove", str(box[0] + box[2] // 2), str(box[1] + box[3] // 2), "click", "1")
time.sleep(2)
panel = [name for name, _, _ in read()]
shot("3-panel")
sentence = "Evolution's task lists couldn't be reached. Open Evolution, then choose Enable Reminders."
if sentence not in panel:
    held.append("the panel did not say unreachable: %s" % [t for t in panel if t][:20])
if any(text in ("All caught up", "No incomplete reminders") for text in panel):
    held.append("the panel said all caught up")
xdotool("key", "Escape")
time.sleep(3)

mark_phase(mark, "EDS back")
call("StartServiceByName", GLib.Variant("(su)", ("org.gnome.evolution.dataserver.Sources5", 0)), "(u)")
figures["back"] = wait_until(both("Call the bank"), 150)
shot("4-read-again")
if figures["back"] is None:
    held.append("the task did not come back: %s" % last[0])
mark_phase(mark, "read again")
time.sleep(3)

mark_phase(mark, "quitting")
watched = ("start", "tiles shown", "EDS killed", "unreachable shown", "EDS back", "read again")
stalls, quit_ms = end_run(program, watcher, watched, held)
seconds = lambda value: "-" if value is None else "%.1f" % value
finish_run((run, seconds(figures["shown"]), seconds(figures["unreachable"]), seconds(figures["back"]), stalls),
           quit_ms, held, home, out)
PYTHON
done
exit "$failed"
