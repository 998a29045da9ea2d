#!/usr/bin/env bash
# Runs halvorn on a desktop that holds a hostile file where the program, Qt or a library Qt loads
# reads one, and drives it as a user would: the command bar searched for an app, Add Widgets…
# from the dock's menu, then the settings and a folder chooser of their own. The program runs on
# one core (core 0, or the core in HALVORN_CORE), and benchmarks/main-thread-stalls.py
# watches its main thread from the outside all the while: the longest time the thread was away
# from its event loop, phase by phase. Then SIGTERM, timed.
#
# The cases: "none", no hostile file, and "stopped 500 ms", the same run with the program stopped
# (SIGSTOP) for 500 ms while it settles: the peers, and the proof that a stall is seen. Then a
# FIFO where an app's icon, an icon in the user's theme or a theme's index belongs (with a
# launcher tile on that app), and each of the desktop's files that Qt and its libraries read by
# themselves as a FIFO, a link to /dev/zero and a 2 GB sparse file, and the same kinds of file
# named by the user's font settings, as an include or in a font folder ("NAME:plain", a small
# regular file there, is such a case's peer; it is run only when named).
#
# Prints one line a case: the time until the dock window exists, the longest stall once it exists
# while the dock settles, while the command bar is searched, while Add Widgets… opens and while
# the folder chooser opens, each as whole/own (own: less the thread's wait for the core, which on
# a busy machine may be most of it), the time SIGTERM took, the exit status, and what the thread
# did most in its longest own stall once the dock exists ("running", "stopped", "syscall_N": 257
# is an open, 202 a futex wait). Ends with status 1 when a case never became ready or did not end.
# With HALVORN_SHOTS naming a folder, a picture of the screen goes there once the library and once
# the folder chooser is open.
# Usage: benchmarks/hostile-files.sh [path/to/halvorn] [case...]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")
shift || true
stalls=$(realpath "$(dirname "$0")/main-thread-stalls.py")

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../tests/support/with-x.sh" 1920x1080 "$0" "$halvorn" "$@"
fi

core=${HALVORN_CORE:-0}
# A font cache file fontconfig opens: the same name as the system's cache of a font folder.
font_cache=$(ls /var/cache/fontconfig 2>/dev/null | grep -m1 'cache-' || echo none.cache-8)

run_case() {
    local home
    home=$(mktemp -d)
    mkdir -p "$home/run" && chmod 700 "$home/run"
    python3 - "$halvorn" "$home" "$1" "$stalls" "$core" "$font_cache" <<'PYTHON'
import json, os, signal, subprocess, sys, time
halvorn, home, case, stalls, core, font_cache = sys.argv[1:7]
sys.path.insert(0, os.path.dirname(stalls))
from live_program import end_with_sigterm, mark_phase, put_launcher_first, screenshot, window_geometry, xdotool
data, config, cache = home + "/data", home + "/config", home + "/cache"

icons = {
    "icon-by-path": ("pictures/halvorn-fifo-app.png", None),
    "icon-in-theme": ("icons/hicolor/48x48/apps/halvorn-fifo-app.png", "halvorn-fifo-app"),
    "hicolor-index": ("icons/hicolor/index.theme", "halvorn-fifo-app"),
    "adwaita-index": ("icons/Adwaita/index.theme", "halvorn-fifo-app"),
}
# Where each desktop file lies, and the desktop that makes Qt read it.
files = {
    "user-dirs": (config + "/user-dirs.dirs", None),
    "qtlogging": (config + "/QtProject/qtlogging.ini", None),
    "qt-settings": (config + "/QtProject.conf", None),
    "kdeglobals": (config + "/kdeglobals", "KDE"),
    "gtk-settings": (config + "/gtk-3.0/settings.ini", "GNOME"),
    "gtk-bookmarks": (config + "/gtk-3.0/bookmarks", "GNOME"),
    "mimeapps": (config + "/mimeapps.list", None),
    "fonts-conf": (config + "/fontconfig/fonts.conf", None),
    "fonts-conf-d": (config + "/fontconfig/conf.d/50-halvorn.conf", None),
    "home-fonts-conf": (home + "/.fonts.conf", None),
    "font-cache": (cache + "/fontconfig/" + font_cache, None),
    "font": (data + "/fonts/halvorn.ttf", None),
}
# The user's font settings naming a file elsewhere: an include of it, or a font folder holding it.
named = {
    "fonts-conf-include": ("<include>%s</include>", home + "/elsewhere/x.conf", home + "/elsewhere/x.conf"),
    "fonts-conf-dir": ("<dir>%s</dir>", home + "/elsewhere/fonts", home + "/elsewhere/fonts/x.ttf"),
}

def make(kind, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "zero":
        os.symlink("/dev/zero", path)
    elif kind == "plain":
        # The peer of a file's cases: a small file of the same name, as a desktop has it.
        with open(path, "w") as f:
            f.write("\n")
    else:
        with open(path, "wb") as f:
            f.truncate(2_000_000_000)

desktop = None
icon_case = icons.get(case)
fifo, icon = icon_case if icon_case else (None, "halvorn-fifo-app")
if fifo:
    os.makedirs(os.path.dirname(os.path.join(data, fifo)), exist_ok=True)
    os.mkfifo(os.path.join(data, fifo))
name, _, kind = case.partition(":")
if name in files:
    path, desktop = files[name]
    make(kind, path)
if name in named:
    element, target, path = named[name]
    make(kind, path)
    os.makedirs(config + "/fontconfig", exist_ok=True)
    with open(config + "/fontconfig/fonts.conf", "w") as f:
        f.write('<?xml version="1.0"?>\n<fontconfig>' + element % target + "</fontconfig>\n")
entry = os.path.join(data, "applications", "halvorn-fifo-app.desktop")
os.makedirs(os.path.dirname(entry), exist_ok=True)
with open(entry, "w") as f:
    f.write("[Desktop Entry]\nType=Application\nName=Quokka Viewer\nExec=true\nIcon=%s\n"
            % (icon or os.path.join(data, fifo)))
clean = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=config, XDG_CACHE_HOME=cache,
             XDG_RUNTIME_DIR=home + "/run")
subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL, env=clean)
put_launcher_first(data + "/Halvorn/config.json", entry)

mark = os.path.join(home, "phase")

environment = dict(clean)
if desktop:
    environment["XDG_CURRENT_DESKTOP"] = desktop
if desktop == "KDE":
    environment["KDE_FULL_SESSION"] = "true"
    environment["KDE_SESSION_VERSION"] = "5"
# The program's start is not a stall: its main loop is not running yet.
mark_phase(mark, "starting")
shots = os.environ.get("HALVORN_SHOTS")
def shot(name):
    screenshot(shots, case.replace(":", "-") + "-" + name)
with open(os.path.join(home, "stderr"), "wb") as errors:
    start = time.monotonic()
    program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                               stderr=errors)
    watcher = subprocess.Popen([sys.executable, stalls, str(program.pid), "--mark", mark],
                               stdout=subprocess.PIPE, text=True)
    ready = None
    deadline = time.monotonic() + 60
    while ready is None and time.monotonic() < deadline and program.poll() is None:
        if window_geometry("^Halvorn Dock$"):
            ready = (time.monotonic() - start) * 1000
        else:
            time.sleep(0.05)
    if ready is not None:
        mark_phase(mark, "settling")
        time.sleep(1)
        if case == "stopped":
            program.send_signal(signal.SIGSTOP)
            time.sleep(0.5)
            program.send_signal(signal.SIGCONT)
        time.sleep(1)
        mark_phase(mark, "commandBar")
        xdotool("key", "ctrl+alt+space")
        time.sleep(1)
        xdotool("type", "--delay", "40", "quokka")
        time.sleep(1)
        xdotool("key", "Escape")
        time.sleep(0.5)
        mark_phase(mark, "addWidgets")
        dock = window_geometry("^Halvorn Dock$")
        if dock:
            x, y = dock["X"] + dock["WIDTH"] - 4, dock["Y"] + dock["HEIGHT"] // 2
            xdotool("mousemove", str(x), str(y), "click", "3")
            time.sleep(0.7)
            xdotool("key", "Down", "Return")
            time.sleep(3)
            shot("library")
            xdotool("key", "Escape")
            time.sleep(1)
            # Settings… from the same menu, and the folder chooser of its screenshots row, which is
            # the last button of that row, across from the row's title.
            mark_phase(mark, "fileDialog")
            xdotool("mousemove", str(x), str(y), "click", "3")
            time.sleep(0.7)
            xdotool("key", "Down", "Down", "Return")
            time.sleep(3)
            settings = window_geometry("^Halvorn Settings$")
            if settings:
                xdotool("mousemove", str(settings["X"] + settings["WIDTH"] - 96), str(settings["Y"] + 445),
                        "click", "1")
                time.sleep(3)
                shot("folder-chooser")
                xdotool("key", "Escape")
                time.sleep(1)
    mark_phase(mark, "quitting")
    status, quit_ms = end_with_sigterm(program)
    report = json.loads(watcher.communicate(timeout=30)[0] or "{}")
if ready is None and status == 0:
    status = 1
longest, own = report.get("phases", {}), report.get("ownPhases", {})
# What the thread did most in the longest own stall once the dock exists, with its share of the
# readings.
watched = [name for name in ("settling", "commandBar", "addWidgets", "fileDialog") if name in own]
worst = max(watched, key=own.get) if watched else None
doing = report.get("ownPhasesDoing", {}).get(worst, {})
most = max(doing, key=doing.get) if doing else "-"
share = "%.0f%%" % (100 * doing[most] / sum(doing.values())) if doing else ""
print(case, "-" if ready is None else "%.0f" % ready,
      *("%.1f/%.1f" % (longest.get(name, 0.0), own.get(name, 0.0))
        for name in ("settling", "commandBar", "addWidgets", "fileDialog")),
      "%.0f" % quit_ms, status, (most + " " + share).replace(" ", "_"))
PYTHON
    rm -rf "$home"
}

cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
    cases=(none stopped icon-by-path icon-in-theme hicolor-index adwaita-index)
    for file in user-dirs qtlogging qt-settings kdeglobals gtk-settings gtk-bookmarks mimeapps fonts-conf fonts-conf-d home-fonts-conf font-cache font fonts-conf-include fonts-conf-dir; do
        for kind in fifo zero 2gb; do
            cases+=("$file:$kind")
        done
    done
fi
failed=0
echo "case  ready_ms  stall_settling_ms  stall_command_bar_ms  stall_add_widgets_ms  stall_file_dialog_ms  quit_ms  exit  longest_own_doing"
for name in "${cases[@]}"; do
    line=$(run_case "$name")
    echo "$line"
    case "$line" in
    *" 0 "*) ;;
    *) failed=1 ;;
    esac
done
exit "$failed"
