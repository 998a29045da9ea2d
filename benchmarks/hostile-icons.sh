#!/usr/bin/env bash
# Runs halvorn on a desktop whose icons hold a FIFO where a picture or a theme's index belongs,
# with a launcher tile on the app whose icon it is, and drives it as a user would: the command bar
# searched for that app, then Add Widgets… from the dock's menu. Meanwhile a client asks the
# single-instance socket for the program's identity every 20 ms; the main thread answers it, so
# the longest wait for an answer is the main thread's longest stall. Then SIGTERM, timed.
# Prints one line a case: the time until the first answer, the longest stall while the dock
# settles, while the command bar is searched and while Add Widgets… opens, the time SIGTERM took
# and the exit status. The case "none" has no FIFO, for comparison. Ends with status 1 when a case
# never became ready or did not end.
# Usage: benchmarks/hostile-icons.sh [path/to/halvorn]
set -euo pipefail

halvorn=$(realpath "${1:-build/src/halvorn}")

if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "$0")/../tests/support/with-x.sh" 1920x1080 "$0" "$halvorn"
fi

run_case() {
    local home
    home=$(mktemp -d)
    mkdir -p "$home/run" && chmod 700 "$home/run"
    python3 - "$halvorn" "$home" "$1" <<'PYTHON'
import json, os, signal, socket, subprocess, sys, threading, time, uuid
halvorn, home, case = sys.argv[1], sys.argv[2], sys.argv[3]
data = home + "/data"
socket_path = os.path.join(home, "run", "com.brackenfold.Halvorn.socket")

fifo, icon = {
    "none": (None, "halvorn-fifo-app"),
    "icon-by-path": ("pictures/halvorn-fifo-app.png", None),
    "icon-in-theme": ("icons/hicolor/48x48/apps/halvorn-fifo-app.png", "halvorn-fifo-app"),
    "hicolor-index": ("icons/hicolor/index.theme", "halvorn-fifo-app"),
    "adwaita-index": ("icons/Adwaita/index.theme", "halvorn-fifo-app"),
}[case]
if fifo:
    os.makedirs(os.path.dirname(os.path.join(data, fifo)), exist_ok=True)
    os.mkfifo(os.path.join(data, fifo))
entry = os.path.join(data, "applications", "halvorn-fifo-app.desktop")
os.makedirs(os.path.dirname(entry))
with open(entry, "w") as f:
    f.write("[Desktop Entry]\nType=Application\nName=Quokka Viewer\nExec=true\nIcon=%s\n"
            % (icon or os.path.join(data, fifo)))
subprocess.run([halvorn, "--write-fixture-config", data + "/Halvorn/config.json"], check=True,
               stdout=subprocess.DEVNULL)
with open(data + "/Halvorn/config.json") as f:
    configuration = json.load(f)
configuration["profiles"][0]["widgets"].insert(0, {"id": str(uuid.uuid4()).upper(), "kind": "appLauncher",
                                                   "options": {"path": entry}, "title": ""})
with open(data + "/Halvorn/config.json", "w") as f:
    json.dump(configuration, f)

# One question on the socket; the time it took in ms, or None when the socket is not there yet.
def ask(line):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        client.settimeout(60)
        started = time.monotonic()
        client.connect(socket_path)
        client.sendall(line.encode() + b"\n")
        if client.makefile("rb").readline().endswith(b"\n"):
            return (time.monotonic() - started) * 1000
        return None
    except OSError:
        return None
    finally:
        client.close()

# The longest wait of each phase: settling after the start, the command bar, Add Widgets.
longest = {"settling": 0.0, "commandBar": 0.0, "addWidgets": 0.0}
phase = "settling"
ready = None
probing = True
def probe(start):
    global ready
    while probing:
        took = ask("identity")
        if took is not None:
            if ready is None:
                ready = (time.monotonic() - start) * 1000
            else:
                longest[phase] = max(longest[phase], took)
        time.sleep(0.02)

def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

environment = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=home + "/config",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run")
with open(os.path.join(home, "stderr"), "wb") as errors:
    start = time.monotonic()
    program = subprocess.Popen([halvorn], env=environment, stdin=subprocess.DEVNULL, stderr=errors)
    prober = threading.Thread(target=probe, args=(start,))
    prober.start()
    deadline = time.monotonic() + 60
    while ready is None and time.monotonic() < deadline and program.poll() is None:
        time.sleep(0.05)
    if ready is not None:
        time.sleep(2)
        # The command bar, searched for the app whose icon is the FIFO.
        phase = "commandBar"
        xdotool("key", "ctrl+alt+space")
        time.sleep(1)
        xdotool("type", "--delay", "40", "quokka")
        time.sleep(1)
        xdotool("key", "Escape")
        time.sleep(0.5)
        # Add Widgets… from the dock's own menu, on its empty end.
        phase = "addWidgets"
        dock = subprocess.run(["xdotool", "search", "--name", "^Halvorn Dock$"], capture_output=True,
                              text=True).stdout.split()
        if dock:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", dock[0]], capture_output=True,
                                      text=True).stdout
            values = dict(line.split("=") for line in geometry.split())
            x = int(values["X"]) + int(values["WIDTH"]) - 4
            y = int(values["Y"]) + int(values["HEIGHT"]) // 2
            xdotool("mousemove", str(x), str(y), "click", "3")
            time.sleep(0.7)
            xdotool("key", "Down", "Return")
            time.sleep(3)
            xdotool("key", "Escape")
            time.sleep(1)
    probing = False
    prober.join()
    stopping = time.monotonic()
    program.send_signal(signal.SIGTERM)
    try:
        status = program.wait(30)
    except subprocess.TimeoutExpired:
        program.kill()
        status = program.wait()
    quit_ms = (time.monotonic() - stopping) * 1000
if ready is None and status == 0:
    status = 1
print(case, "-" if ready is None else "%.0f" % ready, *("%.1f" % longest[name] for name in longest),
      "%.0f" % quit_ms, status)
PYTHON
    rm -rf "$home"
}

failed=0
echo "case  ready_ms  stall_settling_ms  stall_command_bar_ms  stall_add_widgets_ms  quit_ms  exit"
for name in none icon-by-path icon-in-theme hicolor-index adwaita-index; do
    line=$(run_case "$name")
    echo "$line"
    case "$line" in
    *" 0") ;;
    *) failed=1 ;;
    esac
done
exit "$failed"
