#!/usr/bin/env bash
# Runs halvorn with a Quick Note tile and pastes 7.9 MiB of text into its note while another
# program owns the clipboard, as a user pastes a long log (a note holds at most 8 MiB), undoes the
# paste and redoes it, selects all of it and pastes another 7.9 MiB text over it, undoes that, and
# selects all of it and deletes it. HALVORN_NOTE_BYTES sets another length of text (about that
# many bytes of whole lines). The program runs on one core (core 0, or the
# core in HALVORN_CORE) under Xvfb + openbox, on a private session bus with the accessibility bus,
# with a fresh home. The tile and the note's editor are found as a screen reader finds them.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   starting     until the dock window exists (the main loop is not running yet)
#   start        until the Quick Note tile shows
#   panel        the tile clicked, until the note's editor shows, then 2 s
#   paste        Ctrl+V in the editor, until the settings file holds the whole note, then 2 s
#   undo         Ctrl+Z, until the settings file holds an empty note, then 2 s
#   redo         Ctrl+Shift+Z, until it holds the whole note again, then 2 s
#   paste over   Ctrl+A and Ctrl+V of the other text, until it holds that, then 2 s
#   undo over    Ctrl+Z, until it holds the first text again, then 2 s
#   delete       Ctrl+A and Delete, until the settings file holds an empty note, then 2 s
#   quitting     SIGTERM, until the program ended
# Prints one line a run: the seconds until the note was saved, the longest stall of each phase as
# whole/own (own: less the thread's wait for the core), the milliseconds SIGTERM took, and whether
# every step held. With HALVORN_SHOTS naming a folder, a picture of the screen goes there at each
# step; with HALVORN_KEEP set, the run's home stays and its path is printed. Ends with status 1
# when a run failed.
# Usage: benchmarks/note-paste.sh [path/to/halvorn] [runs] (clipboard-owner is taken from beside
# the program's build: build/tests/support/clipboard-owner)
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  saved_s  stall_ms(start panel paste undo redo paste-over undo-over delete)  quit_ms  held"
for run in $(seq "$runs"); do
    run_on_bus org.a11y.Bus <<'PYTHON' || failed=1
import atexit, json, os, subprocess, sys, time

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (accessible_items, click, end_run, finish_run, fixture_config_with_tile_first,
                          mark_phase, private_session, scratch_home, screenshot, seconds_until,
                          start_watched_from_launch, xdotool)
out = os.fdopen(3, "w")
home, folders = scratch_home("halvorn-note-paste-")
data = folders["XDG_DATA_HOME"]
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **folders)
private_session(folders)
owner_program = os.path.join(os.path.dirname(halvorn), "..", "tests", "support", "clipboard-owner")

config_path = data + "/Halvorn/config.json"
fixture_config_with_tile_first(halvorn, config_path, environment, "scratchNote")

# 7.9 MiB of a log's lines, or as many bytes as HALVORN_NOTE_BYTES says, and as much of another.
wanted = int(os.environ.get("HALVORN_NOTE_BYTES") or 79 * 1024 * 1024 // 10)
def log_text(worker):
    lines = []
    size = 0
    number = 0
    while size < wanted:
        number += 1
        line = "%06d 2026-12-16 22:%02d:%02d %s[%d]: request served in %d ms, %d bytes, cache %s\n" % (
            number, number // 60 % 60, number % 60, worker, 4000 + number % 17, number % 997, number * 37 % 65536,
            "hit" if number % 3 else "miss")
        lines.append(line)
        size += len(line)
    return "".join(lines)
text = log_text("worker")
other = log_text("server")
for name, content in (("paste.txt", text), ("other.txt", other)):
    with open(home + "/" + name, "w") as f:
        f.write(content)

def find(name, roles=("push button", "toggle button", "check box", "label", "text", "paragraph")):
    return next((item for item in accessible_items(program.pid, roles) if item["name"] == name), None)

def saved_note():
    try:
        with open(config_path) as f:
            saved = json.load(f)
    except (OSError, ValueError):
        return None
    for profile in saved["profiles"]:
        for widget in profile["widgets"]:
            if widget["kind"] == "scratchNote":
                return widget["options"].get("text")
    return None

shots = os.environ.get("HALVORN_SHOTS")
def shot(name):
    screenshot(shots, "note-paste-run%s-%s" % (run, name))

held = []
figures = {}
mark = home + "/phase"
errors = open(home + "/stderr", "wb")
program, watcher = start_watched_from_launch(halvorn, core, environment, errors, stalls, mark)
if seconds_until(program, lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Halvorn Dock$"],
                                                 capture_output=True).returncode == 0, 60) is None:
    held.append("no dock window")
mark_phase(mark, "start")
if seconds_until(program, lambda: find("Quick Note") is not None, 90) is None:
    held.append("no Quick Note tile")
shot("1-dock")

mark_phase(mark, "panel")
tile = find("Quick Note")
if tile:
    click(tile)
if seconds_until(program, lambda: find("Note") is not None, 30) is None:
    held.append("no note editor")
editor = find("Note")
time.sleep(2)
shot("2-panel")

owners = []
def own_clipboard(path):
    """Has the clipboard owner offer the file's text, until the next one does."""
    for earlier in owners:
        earlier.kill()
        earlier.wait()
    owner = subprocess.Popen([owner_program, "text/plain", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    atexit.register(lambda: owner.poll() is None and owner.kill())
    owner.stdout.readline()
    owners[:] = [owner]

def keys_until(phase, keys, saved, what, picture):
    """The phase: the keys pressed, until the settings file holds `saved`, then 2 s."""
    mark_phase(mark, phase)
    if editor:
        for key in keys:
            xdotool("key", key)
            time.sleep(0.5)
    if seconds_until(program, lambda: saved_note() == saved, 60, 0.5) is None:
        note = saved_note()
        held.append("%s was not saved (%s characters)" % (what, None if note is None else len(note)))
    time.sleep(2)
    shot(picture)

own_clipboard(home + "/paste.txt")
mark_phase(mark, "paste")
if editor:
    click(editor)
    time.sleep(0.5)
    xdotool("key", "ctrl+v")
figures["saved"] = seconds_until(program, lambda: saved_note() == text, 60, 0.5)
if figures["saved"] is None:
    note = saved_note()
    held.append("the note was not saved whole (%s characters)" % (None if note is None else len(note)))
time.sleep(2)
shot("3-pasted")

keys_until("undo", ["ctrl+z"], "", "the note emptied by undo", "4-undone")
keys_until("redo", ["ctrl+shift+z"], text, "the note brought back by redo", "5-redone")
own_clipboard(home + "/other.txt")
keys_until("paste over", ["ctrl+a", "ctrl+v"], other, "the text pasted over the note", "6-pasted-over")
keys_until("undo over", ["ctrl+z"], text, "the note brought back by undo", "7-undone-over")
keys_until("delete", ["ctrl+a", "Delete"], "", "the emptied note", "8-deleted")

mark_phase(mark, "quitting")
stalls_text, quit_ms = end_run(program, watcher,
                               ("start", "panel", "paste", "undo", "redo", "paste over", "undo over", "delete"),
                               held)
for owner in owners:
    owner.kill()
finish_run((run, "-" if figures["saved"] is None else "%.1f" % figures["saved"], stalls_text), quit_ms, held,
           home, out)
PYTHON
done
exit "$failed"
