#!/usr/bin/env bash
# Runs halvorn with a Microphone and a Voice Memos widget while its PulseAudio server stops
# answering, as a sound server that hangs does. The program runs on one core (core 0, or the core
# in HALVORN_CORE) under Xvfb + openbox, on a private session bus with the accessibility bus, with
# a fresh home and a PulseAudio server of the run's own (a null sink, and a sine source as the
# microphone). The panels' buttons are found as a screen reader finds them and clicked with
# xdotool.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   start              3 s after the main loop answers
#   meter panel        the Mic Mute tile clicked, until its panel shows Show Input Level…
#   meter, stopped     the server stopped, Show Input Level… clicked (the program's first use
#                      of the media framework), 3 s
#   meter              the server going on, until the button says Stop Input Level, clicked
#   panel              the Voice Memos tile clicked, until its panel shows Record Voice Memo
#   record, stopped    the server stopped (SIGSTOP), Record clicked, 3 s, clicked again, 1 s:
#                      each press while not recording asks for the microphone, and the answers
#                      wait for the server
#   record             the server going on (SIGCONT): the presses' answers come and the memo
#                      starts by itself, the later answer's recorder replacing the earlier one;
#                      until it says Stop Recording, 2 s, Stop clicked, until the memo's play
#                      button shows
#   play, stopped      the server stopped again, play clicked, 3 s, clicked again, 1 s
#   quitting           SIGTERM with the server still stopped, until the program ended
# What must hold: the level shows once the server answers, nothing records while the server is
# stopped, a memo records once it answers, no phase stalls the main thread 100 ms or more, and
# SIGTERM ends the program within 5 s with status 0 although the server hangs.
# Prints one line a run: the longest stall of each phase as whole/own (own: less the thread's
# wait for the core), the milliseconds SIGTERM took, and whether every step held. With
# HALVORN_SHOTS naming a folder, a picture of the screen goes there at each step; with
# HALVORN_KEEP set, the run's home stays (the program's messages are in its file "stderr") and
# its path is printed. Ends with status 1 when a run failed.
# Usage: benchmarks/sound-server-hangs.sh [path/to/halvorn] [runs]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  stall_ms(start meter_panel meter_stopped meter panel record_stopped record play_stopped)  quit_ms  held"
for run in $(seq "$runs"); do
    run_on_bus org.a11y.Bus <<'PYTHON' || failed=1
import atexit, json, os, signal, subprocess, sys, time, uuid

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, click, end_run, finish_run, mark_phase, private_session,
                          scratch_home, screenshot, seconds_until, start_sound_server, start_watched)
from live_program import click_named as clicked_named
out = os.fdopen(3, "w")
# A failure of the run itself is told on the run's line too.
sys.stderr = out
home, folders = scratch_home("halvorn-sound-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
private_session(folders)

# The run's own sound server, found by the program in its runtime folder; a stopped one goes on at
# the end, so that it can end.
pulse = start_sound_server(environment, ["module-sine-source source_name=voice rate=44100"])
stopped = []
def end_pulse():
    for pid in stopped:
        os.kill(pid, signal.SIGCONT)
    pulse.terminate()
atexit.register(end_pulse)
subprocess.run(["pactl", "set-default-source", "voice"], env=environment, capture_output=True)

subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
with open(data + "/Halvorn/config.json") as f:
    configuration = json.load(f)
shown = next(p for p in configuration["profiles"] if p["id"] == configuration["activeProfileID"])
for kind in ("microphoneMute", "voiceMemo"):
    shown["widgets"].insert(0, {"id": str(uuid.uuid4()).upper(), "kind": kind, "options": {}, "title": ""})
with open(data + "/Halvorn/config.json", "w") as f:
    json.dump(configuration, f)

held = []
mark = home + "/phase"
errors = open(home + "/stderr", "wb")
program, watcher = start_watched(halvorn, core, environment, errors, home + "/run/com.brackenfold.Halvorn.socket",
                                 stalls, mark, "start")
atexit.register(lambda: program.poll() is None and program.kill())

shots = os.environ.get("HALVORN_SHOTS")
def shot(name):
    screenshot(shots, "sound-run%s-%s" % (run, name))

def named(test):
    return next((item for item in accessible_items(program.pid) if test(item["name"])), None)

def click_named(name):
    if not clicked_named(program.pid, name):
        held.append("nothing named %s to click" % name)

def server_stops():
    os.kill(pulse.pid, signal.SIGSTOP)
    stopped.append(pulse.pid)

def server_goes_on():
    os.kill(pulse.pid, signal.SIGCONT)
    stopped.remove(pulse.pid)

def shows(name, seconds):
    """Whether an item named `name` showed within `seconds`."""
    return seconds_until(program, lambda: named(lambda text: text == name) is not None, seconds, 0.5) is not None

def open_panel(tile_test, shown):
    tile = named(tile_test)
    if tile:
        click(tile)
    if not shows(shown, 20):
        held.append("the panel never showed " + shown)

def memos():
    folder = data + "/Halvorn/Voice Memos"
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

time.sleep(3)
mark_phase(mark, "meter panel")
open_panel(lambda text: text == "Mic Mute", "Show Input Level\u2026")
shot("0-meter-panel")

mark_phase(mark, "meter, stopped")
server_stops()
click_named("Show Input Level\u2026")
time.sleep(3)
shot("0-meter-stopped")

mark_phase(mark, "meter")
server_goes_on()
if not shows("Stop Input Level", 60):
    held.append("the level never showed once the server answered")
shot("0-meter")
click_named("Stop Input Level")

mark_phase(mark, "panel")
open_panel(lambda text: "Voice" in text, "Record Voice Memo")
shot("1-panel")

mark_phase(mark, "record, stopped")
server_stops()
click_named("Record Voice Memo")
time.sleep(3)
shot("2-record-stopped")
if named(lambda text: text == "Stop Recording"):
    held.append("it said it records while the server was stopped")
click_named("Record Voice Memo")
time.sleep(1)
if memos():
    held.append("a memo was left while the server was stopped: %s" % memos())

mark_phase(mark, "record")
server_goes_on()
# Not pressed again: that would stop the memo the presses above start once the server answers.
if not shows("Stop Recording", 60):
    held.append("recording never started once the server answered")
time.sleep(2)
click_named("Stop Recording")
if not shows("Play voice memo", 20):
    held.append("the memo never showed")
shot("3-recorded")
recorded = memos()
if len(recorded) != 1 or os.path.getsize(data + "/Halvorn/Voice Memos/" + recorded[0]) < 1000:
    held.append("not one memo with sound: %s" % recorded)

mark_phase(mark, "play, stopped")
server_stops()
click_named("Play voice memo")
time.sleep(3)
shot("4-play-stopped")
click_named("Stop playback")
time.sleep(1)

mark_phase(mark, "quitting")
watched = ("start", "meter panel", "meter, stopped", "meter", "panel", "record, stopped", "record", "play, stopped")
stalls, quit_ms = end_run(program, watcher, watched, held)
finish_run((run, stalls), quit_ms, held, home, out)
PYTHON
done
exit "$failed"
