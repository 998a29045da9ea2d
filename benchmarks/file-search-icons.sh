#!/usr/bin/env bash
# Runs halvorn in a fresh home whose Documents folder holds files of fifty types, and searches the
# home folder by file name in the command bar twice, as a user does the first thing after
# starting it: each search lists the 25 newest matches, each row with its file type's icon from
# the desktop's icon themes (Adwaita and hicolor), most types' icons named by names no theme has.
# The program runs on one core (core 0, or the core in HALVORN_CORE) under Xvfb + openbox, on a
# private session bus, with a fresh home.
#
# The steps, each a phase of benchmarks/main-thread-stalls.py, which watches the main thread from
# the outside all the while:
#   starting   until the dock window exists (the main loop is not running yet)
#   settling   3 s
#   first      Ctrl+Alt+Space, "report" typed, 4 s for the search and its rows, then Escape
#   second     the same with "budget", whose files are of the other 25 types
#   quitting   SIGTERM, until the program ended
# Prints one line a run: the longest stall of each phase as whole/own (own: less the thread's
# wait for the core), the milliseconds SIGTERM took, and whether every step held. With
# HALVORN_SHOTS naming a folder, a picture of the screen goes there at each search; with
# HALVORN_KEEP set, the run's home stays and its path is printed. Ends with status 1 when a run
# failed.
# Usage: benchmarks/file-search-icons.sh [path/to/halvorn] [runs]
set -euo pipefail

# shellcheck source=live-run.sh
source "$(dirname "$(realpath "$0")")/live-run.sh"

failed=0
echo "run  stall_ms(settling first second)  quit_ms  held"
for run in $(seq "$runs"); do
    run_on_bus org.a11y.Bus <<'PYTHON' || failed=1
import os, sys, time

halvorn, stalls, core, run = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import (end_run, finish_run, mark_phase, private_session, scratch_home, screenshot,
                          start_watched_from_launch, window_geometry, xdotool)
out = os.fdopen(3, "w")
home, folders = scratch_home("halvorn-file-search-")
environment = dict(os.environ, **folders)
private_session(folders)

# Fifty types, each of its own icon names: the first 25 for "report", the others for "budget".
types = ["pdf", "odt", "docx", "xlsx", "ods", "pptx", "odp", "txt", "md", "csv", "json", "xml", "html",
         "css", "js", "py", "cpp", "h", "sh", "png", "jpg", "gif", "svg", "webp", "mp3",
         "ogg", "flac", "wav", "mp4", "mkv", "webm", "zip", "tar.gz", "7z", "deb", "iso", "epub", "ics",
         "vcf", "ttf", "rtf", "tex", "sql", "java", "rb", "rs", "go", "torrent", "eml", "ps"]
documents = home + "/Documents"
os.makedirs(documents)
now = time.time()
for index, extension in enumerate(types):
    word = "report" if index < 25 else "budget"
    path = "%s/%s-%02d.%s" % (documents, word, index, extension)
    with open(path, "w") as f:
        f.write("%s %d\n" % (word, index))
    # Newest first in the order above, so the bar keeps all 25 of each word.
    os.utime(path, (now - index * 60, now - index * 60))

shots = os.environ.get("HALVORN_SHOTS")
held = []
mark = home + "/phase"
errors = open(home + "/stderr", "wb")
program, watcher = start_watched_from_launch(halvorn, core, environment, errors, stalls, mark)
deadline = time.monotonic() + 60
while window_geometry("^Halvorn Dock$") is None and time.monotonic() < deadline and program.poll() is None:
    time.sleep(0.05)
if window_geometry("^Halvorn Dock$") is None:
    held.append("no dock window")
mark_phase(mark, "settling")
time.sleep(3)
for phase, word in (("first", "report"), ("second", "budget")):
    mark_phase(mark, phase)
    xdotool("key", "ctrl+alt+space")
    time.sleep(1)
    if window_geometry("^Halvorn Command Bar$") is None:
        held.append("no command bar (%s)" % phase)
    xdotool("type", "--delay", "40", word)
    time.sleep(4)
    screenshot(shots, "file-search-run%s-%s" % (run, phase))
    xdotool("key", "Escape")
    time.sleep(1)
mark_phase(mark, "quitting")
stalls_text, quit_ms = end_run(program, watcher, ("settling", "first", "second"), held)
finish_run((run, stalls_text), quit_ms, held, home, out)
PYTHON
done
exit "$failed"
