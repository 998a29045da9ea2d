"""What the benchmark scripts that drive the real program on Xvfb + openbox share: asking the
single-instance socket, finding windows and acting through xdotool, marking the phases for
main-thread-stalls.py, pictures of the screen, a launcher tile in the configuration, the run's
own sound server, and the timed end on SIGTERM. The scripts' Python imports it from this folder."""
import atexit
import json
import os
import random
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import zlib


def answers_identity(socket_path):
    """Whether the program's main loop answers "identity" on its single-instance socket."""
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        client.settimeout(5)
        client.connect(socket_path)
        client.sendall(b"identity\n")
        return client.makefile("rb").readline().endswith(b"\n")
    except OSError:
        return False
    finally:
        client.close()


def xdotool(*arguments):
    """What xdotool printed; its errors are dropped."""
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True).stdout


def window_geometry(name):
    """{"X", "Y", "WIDTH", "HEIGHT"} of the first window whose name matches, or None."""
    found = xdotool("search", "--name", name).split()
    if not found:
        return None
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", found[0]).split())
    return {key: int(value) for key, value in values.items() if key in ("X", "Y", "WIDTH", "HEIGHT")}


def last_visible_window(name):
    """(identifier, x, y, width, height) of the newest shown window whose name matches, or None."""
    found = xdotool("search", "--onlyvisible", "--name", name).split()
    if not found:
        return None
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", found[-1]).split())
    return found[-1], int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def mark_phase(path, name):
    """Names the current phase in main-thread-stalls.py's --mark file, replaced whole so that it
    never reads a half-written name."""
    with open(path + ".new", "w") as f:
        f.write(name + "\n")
    os.replace(path + ".new", path)


def screenshot(folder, name):
    """A picture of the whole screen as folder/name.png; nothing when folder is empty."""
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")])


def put_launcher_first(config_path, entry):
    """Puts a launcher tile on the desktop entry at the start of the first profile's dock."""
    with open(config_path) as f:
        configuration = json.load(f)
    configuration["profiles"][0]["widgets"].insert(0, {"id": str(uuid.uuid4()).upper(), "kind": "appLauncher",
                                                       "options": {"path": entry}, "title": ""})
    with open(config_path, "w") as f:
        json.dump(configuration, f)


def start_watched(halvorn, core, environment, errors, socket_path, stalls, marks, first_phase):
    """Starts the program on `core`, waits (60 s at most) until its main loop answers and 2 s
    more, marks `first_phase` and starts main-thread-stalls.py on it: (program, watcher)."""
    program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                               stderr=errors)
    deadline = time.monotonic() + 60
    while not answers_identity(socket_path) and time.monotonic() < deadline and program.poll() is None:
        time.sleep(0.1)
    time.sleep(2)
    mark_phase(marks, first_phase)
    watcher = subprocess.Popen([sys.executable, stalls, str(program.pid), "--mark", marks],
                               stdout=subprocess.PIPE, text=True)
    return program, watcher


def start_watched_from_launch(halvorn, core, environment, errors, stalls, marks):
    """Starts the program on `core` in phase "starting" and main-thread-stalls.py on it at once,
    so that the start itself is watched; the program is killed if the run ends without ending it:
    (program, watcher)."""
    mark_phase(marks, "starting")
    program = subprocess.Popen(["taskset", "-c", core, halvorn], env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    atexit.register(lambda: program.poll() is None and program.kill())
    watcher = subprocess.Popen([sys.executable, stalls, str(program.pid), "--mark", marks],
                               stdout=subprocess.PIPE, text=True)
    return program, watcher


def fixture_config_with_tile_first(halvorn, config_path, environment, kind):
    """Writes the program's fixture configuration to config_path with a tile of `kind` at the
    start of the shown profile's dock."""
    subprocess.run([halvorn, "--write-fixture-config", config_path], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=environment)
    with open(config_path) as f:
        configuration = json.load(f)
    shown = next(p for p in configuration["profiles"] if p["id"] == configuration["activeProfileID"])
    shown["widgets"].insert(0, {"id": str(uuid.uuid4()).upper(), "kind": kind, "options": {}, "title": ""})
    with open(config_path, "w") as f:
        json.dump(configuration, f)


def end_with_sigterm(program):
    """Sends SIGTERM and waits up to 30 s, then kills. The exit status and the milliseconds the
    program took to end."""
    stopping = time.monotonic()
    program.send_signal(signal.SIGTERM)
    try:
        status = program.wait(30)
    except subprocess.TimeoutExpired:
        program.kill()
        status = program.wait()
    return status, (time.monotonic() - stopping) * 1000


def end_run(program, watcher, watched, held):
    """Ends the program on SIGTERM, takes main-thread-stalls.py's report and judges the run: a
    status other than 0, 5 s or more to end, or a stall of 100 ms or more in a phase of `watched`
    is added to `held`. Returns the longest stall of each phase in milliseconds as the stalls'
    text, "whole/own" (own: less the thread's wait for the core) in the order of `watched`, and
    the milliseconds SIGTERM took."""
    status, quit_ms = end_with_sigterm(program)
    report = json.loads(watcher.communicate(timeout=30)[0] or "{}")
    if status != 0:
        held.append("exit status %d" % status)
    if quit_ms >= 5000:
        held.append("SIGTERM took %.0f ms" % quit_ms)
    whole, own = report.get("phases", {}), report.get("ownPhases", {})
    if any(whole.get(name, 0) >= 100 for name in watched):
        held.append("a stall of 100 ms or more")
    return " ".join("%.1f/%.1f" % (whole.get(name, 0.0), own.get(name, 0.0)) for name in watched), quit_ms


def finish_run(fields, quit_ms, held, home, out):
    """Prints the run's line (its fields, the milliseconds SIGTERM took and whether every step
    held) to `out`, keeps the run's home when HALVORN_KEEP is set (printing its path) or else
    removes it, and ends the script with status 1 when a step did not hold."""
    print(*fields, "%.0f" % quit_ms, "yes" if not held else "NO: " + "; ".join(held), file=out, flush=True)
    if os.environ.get("HALVORN_KEEP"):
        print("kept", home, file=out)
    else:
        subprocess.run(["rm", "-rf", home])
    sys.exit(1 if held else 0)


# A screen reader's view, run in a process of its own so that a program that stops answering
# over the accessibility bus costs a time-out, not the run: every item on show, one a line, with
# its role, name, description, whether it is checked and its place on the screen (x, y, width,
# height), apart by tabs. With a second argument, no more than that many children of any item are
# walked, as a screen reader reads a long list only where it is shown.
_READER = r"""
import sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
pid = int(sys.argv[1])
most = int(sys.argv[2]) if len(sys.argv) > 2 else None
def walk(node, depth):
    if node is None or depth > 20:
        return
    states = node.get_state_set()
    if states.contains(Atspi.StateType.SHOWING):
        box = node.get_extents(Atspi.CoordType.SCREEN)
        print('\t'.join([node.get_role_name() or '', (node.get_name() or '').replace('\n', ' '),
                         (node.get_description() or '').replace('\n', ' '),
                         'checked' if states.contains(Atspi.StateType.CHECKED) else '',
                         '%d,%d,%d,%d' % (box.x, box.y, box.width, box.height)]), flush=True)
    children = node.get_child_count()
    for index in range(children if most is None else min(children, most)):
        walk(node.get_child_at_index(index), depth + 1)
desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is not None and application.get_process_id() == pid:
        walk(application, 0)
"""


def accessible_items(pid, roles=("push button", "toggle button", "check box", "label"), most_children=None):
    """What a screen reader finds shown in the program `pid`, of the given roles: a list of
    {"role", "name", "description", "checked", "box": (x, y, width, height)}; with
    `most_children`, walking no more than that many children of any item. Needs the program
    started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on a session bus that has the accessibility
    bus."""
    limit = [] if most_children is None else [str(most_children)]
    try:
        done = subprocess.run(["/usr/bin/python3", "-c", _READER, str(pid), *limit], capture_output=True,
                              text=True, timeout=30)
    except subprocess.TimeoutExpired:
        return []
    found = []
    for line in done.stdout.splitlines():
        role, name, description, checked, box = (line.split("\t") + [""] * 5)[:5]
        if role in roles:
            found.append({"role": role, "name": name, "description": description, "checked": checked == "checked",
                          "box": tuple(int(v) for v in box.split(",")) if box else (0, 0, 0, 0)})
    return found


def private_session(folders):
    """Readies the private session bus a script runs on (tests/support/with-service-folder-bus.sh)
    as a desktop session does: every service the bus starts gets `folders` (HOME, XDG_...) in its
    environment, so that it keeps its files in the run's home, and the accessibility bus is
    started. Returns call(method, arguments=None, reply=None), a call to the bus itself that
    waits 20 s at most."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(method, arguments=None, reply=None):
        return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                             arguments, GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE,
                             20000, None)

    call("UpdateActivationEnvironment", GLib.Variant("(a{ss})", (folders,)))
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                  Gio.DBusCallFlags.NONE, 20000, None)
    return call


def start_sound_server(environment, modules=()):
    """Starts the run's own PulseAudio with a null sink "speakers" and any further modules, on the
    socket in the environment's runtime folder where the program finds it, and waits up to 15 s
    until it answers. Returns its process, which is ended at exit if it still runs."""
    loaded = ["module-native-protocol-unix auth-anonymous=1", "module-null-sink sink_name=speakers", *modules]
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
         *[argument for module in loaded for argument in ("-L", module)]],
        env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    atexit.register(lambda: server.poll() is None and server.terminate())
    deadline = time.monotonic() + 15
    while (subprocess.run(["pactl", "info"], env=environment, capture_output=True).returncode != 0
           and time.monotonic() < deadline):
        time.sleep(0.1)
    return server


def seconds_until(program, test, seconds, every=1.0):
    """Seconds until test() held, asked every `every` seconds while the program runs, or None
    when `seconds` went by or the program ended first."""
    began = time.monotonic()
    while time.monotonic() - began < seconds and program.poll() is None:
        if test():
            return time.monotonic() - began
        time.sleep(every)
    return None



def write_noise_png(path, width, height, seed):
    """Writes a picture of noise from `seed`, which PNG cannot make smaller: about 3 bytes a pixel."""
    noise = random.Random(seed)
    rows = b"".join(b"\0" + noise.randbytes(width * 3) for _ in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))

def scratch_home(prefix):
    """A fresh home for one run: (home, folders), folders being HOME and the XDG folders in it,
    for the program's environment; the runtime folder is made, owner-only."""
    home = tempfile.mkdtemp(prefix=prefix)
    os.makedirs(home + "/run", mode=0o700)
    return home, {"HOME": home, "XDG_DATA_HOME": home + "/data", "XDG_CONFIG_HOME": home + "/config",
                  "XDG_CACHE_HOME": home + "/cache", "XDG_RUNTIME_DIR": home + "/run"}


def click(item):
    """Clicks the middle of an item accessible_items() found."""
    x, y, width, height = item["box"]
    xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")


def click_named(pid, name):
    """Clicks the item of the program `pid` named `name`, where it is now: whether one was."""
    item = next((item for item in accessible_items(pid) if item["name"] == name), None)
    if item:
        click(item)
    return item is not None
