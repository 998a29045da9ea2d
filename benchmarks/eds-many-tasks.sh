#!/usr/bin/env bash
# Runs halvorn with reminders and calendar tiles while the desktop's calendar service
# (evolution-data-server) holds 2,000 open tasks (or the number in HALVORN_TASKS) and 5,000
# events, as a busy user's lists do. The program runs on one core (core 0, or the core in
# HALVORN_CORE) under Xvfb + openbox, on a private session bus that starts the real service from
# service files of its own (see tests/support/with-service-folder-bus.sh), with a fresh home
# whose personal task list and calendar hold them: tasks due from ten days ago to twenty days
# on, half of them with a time of day; events about an hour apart from a hundred days ago to a
# hundred days on; with HALVORN_DAILY and HALVORN_HOURLY, that many events repeating daily and
# hourly besides, from a hundred days ago on. The dock shows a Next Reminder, a Due Today and a
# Next 3 Events tile, read as a screen reader reads them, and a day's agenda tile when events
# repeat.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   starting   until the dock window exists (the main loop is not running yet)
#   start      until both reminders tiles show a task
#   shown      130 s with the lists shown, so the reloads of two whole minutes fall in it
#   quitting   SIGTERM, until the program ended
# Prints one line a run: the seconds until the tasks showed, the longest stall of each phase as
# whole/own (own: less the thread's wait for the core), the milliseconds SIGTERM took, and whether
# every step held. With HALVORN_KEEP set, the run's home stays (the program's messages are in its
# file "stderr") and its path is printed. Ends with status 1 when a run failed.
# Usage: benchmarks/eds-many-tasks.sh [path/to/halvorn] [runs]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  shown_s  stall_ms(start shown)  quit_ms  held"
for run in $(seq "$runs"); do
    run_on_bus org.gnome.evolution.dataserver. ca.desrt.dconf org.a11y.Bus <<'PYTHON' || failed=1
import json, os, subprocess, sys, time, uuid

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, end_run, finish_run, mark_phase, private_session, scratch_home,
                          seconds_until, start_watched_from_launch)
out = os.fdopen(3, "w")
home, folders = scratch_home("halvorn-eds-many-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
private_session(folders)

today = time.mktime(time.localtime()[:3] + (0, 0, 0, 0, 0, -1))
def stamp(seconds, with_time=True):
    return time.strftime("%Y%m%dT%H%M%S" if with_time else "%Y%m%d", time.localtime(seconds))

tasks = ["BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Benchmark//EN\r\n"]
for i in range(int(os.environ.get("HALVORN_TASKS", "2000"))):
    # Noon keeps a day's arithmetic clear of a change of time.
    day = today + 43200 + (i % 30 - 10) * 86400
    due = ("DUE:%s" % stamp(day - 43200 + 3600 * (8 + i % 10))) if i % 2 else ("DUE;VALUE=DATE:%s" % stamp(day, False))
    tasks.append("BEGIN:VTODO\r\nUID:task-%04d@benchmark\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Task %04d\r\n"
                 "%s\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n" % (i, i, due))
tasks.append("END:VCALENDAR\r\n")
events = ["BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Benchmark//EN\r\n"]
for i in range(5000):
    start = today - 100 * 86400 + i * 3456
    events.append("BEGIN:VEVENT\r\nUID:event-%04d@benchmark\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Event %04d\r\n"
                  "DTSTART:%s\r\nDTEND:%s\r\nEND:VEVENT\r\n" % (i, i, stamp(start), stamp(start + 1800)))
# Events repeating daily and hourly (as many as HALVORN_DAILY and HALVORN_HOURLY say, none by
# default), each from a hundred days ago on, without an end.
repeating = {"DAILY": int(os.environ.get("HALVORN_DAILY", "0")), "HOURLY": int(os.environ.get("HALVORN_HOURLY", "0"))}
for frequency, count in repeating.items():
    for i in range(count):
        start = today - 100 * 86400 + 3600 * 8 + i * 300
        events.append("BEGIN:VEVENT\r\nUID:%s-%04d@benchmark\r\nDTSTAMP:20260101T000000Z\r\n"
                      "SUMMARY:%s event %04d\r\nDTSTART:%s\r\nDTEND:%s\r\nRRULE:FREQ=%s\r\nEND:VEVENT\r\n"
                      % (frequency.lower(), i, frequency.capitalize(), i, stamp(start), stamp(start + 1200), frequency))
events.append("END:VCALENDAR\r\n")
for folder, name, parts in (("tasks", "tasks.ics", tasks), ("calendar", "calendar.ics", events)):
    os.makedirs(data + "/evolution/%s/system" % folder)
    with open(data + "/evolution/%s/system/%s" % (folder, name), "w", newline="") as f:
        f.write("".join(parts))

subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
with open(data + "/Halvorn/config.json") as f:
    configuration = json.load(f)
shown = next(p for p in configuration["profiles"] if p["id"] == configuration["activeProfileID"])
shown["widgets"][:0] = [{"id": str(uuid.uuid4()).upper(), "kind": kind, "options": {}, "title": ""}
                        for kind in ("remindersNext", "remindersToday", "calendarThreeEvents")
                        # A day's agenda too, over the repeating events.
                        + (("calendarDayAgenda",) if any(repeating.values()) else ())]
with open(data + "/Halvorn/config.json", "w") as f:
    json.dump(configuration, f)

def tiles():
    found = {}
    for item in accessible_items(program.pid):
        if item["name"] in ("Next Reminder", "Due Today") and item["name"] not in found:
            found[item["name"]] = item["description"]
    last[:] = [found]
    return found

last = [{}]
held = []
mark = home + "/phase"
errors = open(home + "/stderr", "wb")
program, watcher = start_watched_from_launch(halvorn, core, environment, errors, stalls, mark)
if seconds_until(program, lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Halvorn Dock$"],
                                                 capture_output=True).returncode == 0, 60) is None:
    held.append("no dock window")
mark_phase(mark, "start")
shown_s = seconds_until(program, lambda: len(tiles()) == 2 and all("Task " in d for d in last[0].values()), 180)
if shown_s is None:
    held.append("the tasks never showed: %s" % last[0])
mark_phase(mark, "shown")
time.sleep(130)
mark_phase(mark, "quitting")
stall, quit_ms = end_run(program, watcher, ("start", "shown"), held)
finish_run((run, "-" if shown_s is None else "%.1f" % shown_s, stall), quit_ms, held, home, out)
PYTHON
done
exit "$failed"
