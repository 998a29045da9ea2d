#!/usr/bin/env bash
# Runs halvorn with a Microphone and a Voice Memos widget while its PulseAudio server restarts,
# as a desktop restarts it to mend its sound. The program runs on one core (core 0, or the core in
# HALVORN_CORE) under Xvfb + openbox, on a private session bus with the accessibility bus, with a
# fresh home and a PulseAudio server of the run's own (a null sink, and a sine source as the
# microphone), ended and started again on the same socket. The panels' buttons and lines are
# found as a screen reader finds them and clicked with xdotool.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   start              3 s after the main loop answers
#   meter panel        the Mic Mute tile clicked, until its panel shows Show Input Level…
#   meter              Show Input Level… clicked, until the button says Stop Input Level
#   meter, restarted   the server ended; until the panel says the level comes back; 2 s later the
#                      server started again, until the sentence has gone
#   record             the Voice Memos tile clicked, Record Voice Memo clicked until it says Stop
#                      Recording, 1 s
#   record, restarted  the server ended; until the panel says recording goes on; 2 s later the
#                      server started again, until the sentence has gone; 2 s; Stop Recording
#   after              a second memo recorded for 1 s, then the first one played to its end
#   quitting           SIGTERM, until the program ended
# What must hold: the level and the memo say so while the server is away and go on by themselves
# once it runs again, the first memo holds sound from both sides of the restart, the second memo
# records and the first plays, no phase stalls the main thread 100 ms or more, and SIGTERM ends
# the program within 5 s with status 0.
# Prints one line a run: the longest stall of each phase as whole/own (own: less the thread's
# wait for the core), the milliseconds SIGTERM took, and whether every step held. With
# HALVORN_SHOTS naming a folder, a picture of the screen goes there at each step; with
# HALVORN_KEEP set, the run's home stays (the program's messages are in its file "stderr") and
# its path is printed. Ends with status 1 when a run failed.
# Usage: benchmarks/sound-server-restarts.sh [path/to/halvorn] [runs]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  stall_ms(start meter_panel meter meter_restarted record record_restarted after)  quit_ms  held"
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
home, folders = scratch_home("halvorn-restart-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
private_session(folders)

# The run's own sound server, found by the program in its runtime folder; started again on the
# same socket as a desktop does.
servers = []
def pactl(*arguments):
    return subprocess.run(["pactl", *arguments], env=environment, capture_output=True).returncode == 0
def server_starts():
    servers.append(start_sound_server(environment, ["module-sine-source source_name=voice rate=44100"]))
    pactl("set-default-source", "voice")
def server_ends():
    servers[-1].terminate()
    servers[-1].wait()
server_starts()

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
    screenshot(shots, "restart-run%s-%s" % (run, name))

def named(test):
    return next((item for item in accessible_items(program.pid) if test(item["name"])), None)

def click_named(name):
    if not clicked_named(program.pid, name):
        held.append("nothing named %s to click" % name)

def shows(test, seconds):
    """Whether an item whose name passes `test` showed within `seconds`."""
    return seconds_until(program, lambda: named(test) is not None, seconds, 0.5) is not None

def gone(test, seconds):
    """Whether no item whose name passes `test` showed within `seconds`."""
    return seconds_until(program, lambda: named(test) is None, seconds, 0.5) is not None

def open_panel(tile_test, shown):
    tile = named(tile_test)
    if tile:
        click(tile)
    if not shows(lambda text: text == shown, 20):
        held.append("the panel never showed " + shown)

def memos():
    folder = data + "/Halvorn/Voice Memos"
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

def restart(what, sentence):
    """Ends the server, waits for the sentence, starts the server 2 s later and waits until the
    sentence has gone."""
    server_ends()
    if not shows(lambda text: text.startswith("The sound server went away; " + sentence), 20):
        held.append("the %s never said it waits for the server" % what)
    shot("%s-away" % what)
    time.sleep(2)
    server_starts()
    if not gone(lambda text: text.startswith("The sound server went away"), 30):
        held.append("the %s never came back" % what)

time.sleep(3)
mark_phase(mark, "meter panel")
open_panel(lambda text: text == "Mic Mute", "Show Input Level\u2026")

mark_phase(mark, "meter")
click_named("Show Input Level\u2026")
if not shows(lambda text: text == "Stop Input Level", 30):
    held.append("the level never showed")
shot("0-meter")

mark_phase(mark, "meter, restarted")
restart("level", "the input level")
if not named(lambda text: text == "Stop Input Level"):
    held.append("the level stopped with the server")
shot("1-meter-back")
click_named("Stop Input Level")

mark_phase(mark, "record")
open_panel(lambda text: "Voice" in text, "Record Voice Memo")
click_named("Record Voice Memo")
if not shows(lambda text: text == "Stop Recording", 30):
    held.append("recording never started")
time.sleep(1)

mark_phase(mark, "record, restarted")
restart("memo", "recording")
if not named(lambda text: text == "Stop Recording"):
    held.append("the memo stopped with the server")
time.sleep(2)
click_named("Stop Recording")
if not shows(lambda text: text == "Play voice memo", 20):
    held.append("the memo never showed")
shot("2-recorded")
first = memos()
# AAC at 96 kbit/s: three seconds of sound are well over 20 kB, the second before the restart alone
# under 15 kB.
if len(first) != 1 or os.path.getsize(data + "/Halvorn/Voice Memos/" + first[0]) < 20000:
    held.append("not one memo with sound from both sides of the restart: %s" %
                [(name, os.path.getsize(data + "/Halvorn/Voice Memos/" + name)) for name in first])

mark_phase(mark, "after")
click_named("Record Voice Memo")
if not shows(lambda text: text == "Stop Recording", 30):
    held.append("the second memo never started")
time.sleep(1)
click_named("Stop Recording")
time.sleep(1)
if len(memos()) != 2:
    held.append("no second memo: %s" % memos())
click_named("Play voice memo")
if not shows(lambda text: text == "Stop playback", 20):
    held.append("the memo never played")
if not gone(lambda text: text == "Stop playback", 20):
    held.append("the memo never ended")
shot("3-played")

mark_phase(mark, "quitting")
watched = ("start", "meter panel", "meter", "meter, restarted", "record", "record, restarted", "after")
stalls, quit_ms = end_run(program, watcher, watched, held)
finish_run((run, stalls), quit_ms, held, home, out)
PYTHON
done
exit "$failed"
