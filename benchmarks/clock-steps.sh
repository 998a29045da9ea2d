#!/usr/bin/env bash
# Runs halvorn with a 90-minute timer, a Pomodoro and a stopwatch running, and sets its wall clock
# back an hour, forward a day and right again, as a user or a time server does. The clock is
# libfaketime's, stepped through its timestamp file; the monotonic clock and the time since boot
# are left alone, as a real setting leaves them. The program runs under Xvfb + openbox on a
# private session bus, with a fresh home, on one core (core 0, or the core in HALVORN_CORE).
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   starting     until the dock shows, then 4 s
#   back         the clock set back an hour, then 12 s (a content change is saved 10 s after the last)
#   forward      the clock set forward a day, then 12 s
#   right        the clock put right, then 12 s
#   quitting     SIGTERM, until the program ended
# After each step the timers are read from the saved settings at the program's own (set) time:
# each must show what remained or was counted, within 2 s of the time that really passed, and
# neither the timer nor the Pomodoro may have ended or moved on. Prints one line a step with the
# clock texts the tiles show (timer, Pomodoro, stopwatch), then one a run: the longest stall of
# each step's phase as whole/own (own: less the thread's wait for the core), the milliseconds
# SIGTERM took, and whether every step held. With
# HALVORN_SHOTS naming a folder, a picture of the screen goes there at each step; with
# HALVORN_KEEP set, the run's home stays and its path is printed. Ends with status 1 when a run
# failed.
# Usage: benchmarks/clock-steps.sh [path/to/halvorn] [runs]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  step     timer  pomodoro  stopwatch    (a line a step)"
echo "run  end      stall_ms(back forward right)  quit_ms  held    (a line a run)"
for run in $(seq "$runs"); do
    run_on_bus <<'PYTHON' || failed=1
import atexit, json, os, subprocess, sys, time, uuid

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import end_run, finish_run, mark_phase, scratch_home, screenshot, seconds_until
out = os.fdopen(3, "w")
home, folders = scratch_home("halvorn-clock-steps-")
stamp = home + "/faketime"
with open(stamp, "w") as f:
    f.write("+0\n")
environment = dict(os.environ, LD_PRELOAD="/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
                   FAKETIME_TIMESTAMP_FILE=stamp, FAKETIME_NO_CACHE="1", FAKETIME_DONT_FAKE_MONOTONIC="1",
                   **folders)
config_path = folders["XDG_DATA_HOME"] + "/Halvorn/config.json"
subprocess.run([halvorn, "--write-fixture-config", config_path], check=True, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL, env=dict(os.environ, **folders))

# The three started now, as a start before this one left them.
began = time.time()
timers = {"timer": {"minutes": "90", "deadline": "%.3f" % (began + 5400)},
          "pomodoro": {"phase": "work", "deadline": "%.3f" % (began + 1500)},
          "stopwatch": {"started": "%.3f" % began}}
with open(config_path) as f:
    configuration = json.load(f)
shown = next(p for p in configuration["profiles"] if p["id"] == configuration["activeProfileID"])
for kind in ("stopwatch", "pomodoro", "timer"):
    shown["widgets"].insert(0, {"id": str(uuid.uuid4()).upper(), "kind": kind, "options": timers[kind], "title": ""})
with open(config_path, "w") as f:
    json.dump(configuration, f)

def display(seconds):
    whole = int(min(max(seconds, 0), 999999999))
    if whole >= 3600:
        return "%d:%02d:%02d" % (whole // 3600, whole // 60 % 60, whole % 60)
    return "%02d:%02d" % (whole // 60, whole % 60)

def saved():
    with open(config_path) as f:
        widgets = next(p for p in json.load(f)["profiles"] if p["id"] == configuration["activeProfileID"])["widgets"]
    return {widget["kind"]: widget["options"] for widget in widgets if widget["kind"] in timers}

held = []
offset = 0
def check(step):
    """The clock texts at the program's time against the time that really passed."""
    now = time.time() + offset
    passed = time.time() - began
    options = saved()
    texts = []
    for kind, length in (("timer", 5400), ("pomodoro", 1500), ("stopwatch", None)):
        values = options.get(kind, {})
        if kind == "stopwatch":
            shown_seconds = now - float(values.get("started", "nan"))
            wanted = passed
        elif "deadline" not in values or values.get("phase", "work") != "work":
            texts.append("ended")
            held.append("%s: the %s ended" % (step, kind))
            continue
        else:
            shown_seconds = float(values["deadline"]) - now
            wanted = length - passed
        texts.append(display(shown_seconds))
        if abs(shown_seconds - wanted) > 2:
            held.append("%s: the %s shows %s, not %s" % (step, kind, display(shown_seconds), display(wanted)))
    print(run, step, *texts, file=out, flush=True)

shots = os.environ.get("HALVORN_SHOTS")
mark = home + "/phase"
mark_phase(mark, "starting")
errors = open(home + "/stderr", "wb")
program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=errors)
atexit.register(lambda: program.poll() is None and program.kill())
watcher = subprocess.Popen([sys.executable, stalls, str(program.pid), "--mark", mark], stdout=subprocess.PIPE,
                           text=True)
if seconds_until(program, lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Halvorn Dock$"],
                                                 capture_output=True).returncode == 0, 60) is None:
    held.append("no dock window")
time.sleep(4)
screenshot(shots, "clock-steps-run%s-1-running" % run)
check("running")

for phase, setting, seconds in (("back", "-1h", -3600), ("forward", "+23h", 82800), ("right", "+0", 0)):
    mark_phase(mark, phase)
    with open(stamp + ".new", "w") as f:
        f.write(setting + "\n")
    os.replace(stamp + ".new", stamp)
    offset = seconds
    time.sleep(12)
    screenshot(shots, "clock-steps-run%s-%s" % (run, phase))
    check(phase)

mark_phase(mark, "quitting")
stalls_text, quit_ms = end_run(program, watcher, ("back", "forward", "right"), held)
finish_run((run, "end", stalls_text), quit_ms, held, home, out)
PYTHON
done
exit "$failed"
