#!/usr/bin/env bash
# What an idle Halvorn costs next to a plain dock (Plank), each on the same Xvfb with openbox and
# a private session bus of its own, measured from /proc after a settling time:
#   cpu%       CPU time of all threads, in % of one core (schedstat, nanoseconds)
#   wake/s     times a thread went to sleep a second (voluntary switches, each ends in a wake-up),
#              all threads; "main/s" those of the main thread alone; "preempt/s" are involuntary
#              switches, which grow with the machine's load
#   rss        resident memory in MB, anonymous and file-backed
#   thr        threads at the end
#   libs       shared libraries mapped, and their size on disk in MB
#   helpers    processes started for it (its children and what its bus started), with their RSS
# The rows, without options:
#   plank                     the plain dock
#   plank + docklets          the plain dock showing its CPU monitor, battery and applications
#                             docklets, which also wake every second and read the machine
#   default                   Halvorn's default dock (seven widgets, an analog clock with seconds)
#   default, reveal at edge   the same dock hidden until the pointer reaches the bottom edge
#   calendar + voice panel    the default dock with a calendar tile and a voice memo tile, whose
#                             panel is open
#   after they close          the panel closed and the profile without them selected
# With --metrics[=kind,...]: a fixed dock of one bookmarks tile (nothing live), and one of the
# given kinds alone (by default a CPU gauge and a download speed tile). The heartbeat takes the
# system sample inside its own wake-up, every other second. The session's task list holds three
# to-dos (one overdue, one later today, one tomorrow) for the reminders kinds, read by the
# calendar service its bus starts.
# With --now-playing[=path/to/fake-mpris-player]: the fixture dock, and the same with a
# now-playing tile following the desktop's players while one (the fake player, by default the
# build's) is paused on the session bus. The player is asked on the heartbeat's 2 s beat.
# With --app-volume: the fixture dock with an App Volume tile, and the same while two players on a
# PulseAudio server of the session's own are under its control at a lowered volume (chosen in its
# panel with the pointer, the panel closed again). The sound server tells of changes; nothing
# polls it.
# With --sounds: the fixture dock with a Background Sounds tile, and the same while Rain (a 10 s
# file the script writes, so it loops), Balanced Noise (generated) and Ocean (made as it plays)
# play on a PulseAudio server of the session's own, each started in the tile's panel with the
# pointer and keys, the panel closed again.
# With --versus[=runs]: Plank with its docklets and Halvorn's default dock in turn, three times by
# default, so that the two are compared over the same stretch of the machine's load.
# With --floor[=path/to/ticking_window]: what a tick costs at the least with Qt on this machine,
# beside the default dock: a plain Qt window that wakes every whole second (the build's
# ticking_window), the same putting a 24 x 24 picture on its window each second, and the dock.
# With --weather[=path/to/geoclue2_mock.py]: the fixture dock with a weather tile for a city, and
# the same with the tile set to the current location, which loads the location module and asks
# a stand-in GeoClue2 (the build tree's python-dbusmock template, by default) on a private system
# bus once; neither reaches the forecast service, so both tiles show the failure they would show
# offline.
# With --full: Plank with its docklets, the default dock, and a full dock of one profile holding a
# tile of every family a user keeps on screen at once (a clock without seconds, weather for a
# city, the next event, today's reminders, to-dos, an idle pomodoro and timer, CPU, memory and
# download speed, now playing following the desktop's players while none runs, clipboard,
# applications, an app launcher, a folder, audio controls, the app switcher, an unconnected
# GitHub tile and a Claude usage tile), with the session's three to-dos as in --metrics.
# With --benchmark: the default dock, then `halvorn --benchmark [seconds]` after a warm-up of the
# settle time, measured from outside over the same window less 5 s (its own end comes first), and
# the report it printed.
# Below each row, the threads that woke more than once a minute.
# Plank is installed when it is missing (as root, through apt-get); only the first set needs it.
# Usage: benchmarks/dock-idle.sh [--metrics[=kinds] | --now-playing[=player] | --app-volume |
#        --sounds | --versus[=runs] | --floor[=window] | --weather[=template] | --full | --benchmark]
#        [path/to/halvorn] [seconds] [settle seconds]
set -euo pipefail

script=$(realpath "$0")
arguments=("$@")
mode=default
kinds=cpu,networkDownload
player=
window=
geoclue=
runs=3
while [ $# -gt 0 ]; do
    case $1 in
    --metrics) mode=metrics ;;
    --metrics=*) mode=metrics kinds=${1#--metrics=} ;;
    --now-playing) mode=now-playing ;;
    --now-playing=*) mode=now-playing player=${1#--now-playing=} ;;
    --app-volume) mode=app-volume ;;
    --benchmark) mode=benchmark ;;
    --sounds) mode=sounds ;;
    --versus) mode=versus ;;
    --versus=*) mode=versus runs=${1#--versus=} ;;
    --floor) mode=floor ;;
    --floor=*) mode=floor window=${1#--floor=} ;;
    --full) mode=full ;;
    --weather) mode=weather ;;
    --weather=*) mode=weather geoclue=${1#--weather=} ;;
    -*)
        echo "unknown option $1" >&2
        exit 2
        ;;
    *) break ;;
    esac
    shift
done
halvorn=$(realpath "${1:-build/src/halvorn}")
seconds=${2:-60}
settle=${3:-10}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "runs is a whole number from 1: $runs" >&2
    exit 2
fi
if ! [[ $kinds =~ ^[A-Za-z0-9]+(,[A-Za-z0-9]+)*$ ]]; then
    echo "widget kinds are names separated by commas: $kinds" >&2
    exit 2
fi
if [ "$mode" = now-playing ]; then
    player=$(realpath "${player:-$(dirname "$halvorn")/../tests/support/fake-mpris-player}")
fi
if [ "$mode" = floor ]; then
    window=$(realpath "${window:-$(dirname "$halvorn")/../benchmarks/ticking_window}")
fi
if [ "$mode" = weather ]; then
    geoclue=$(realpath "${geoclue:-$(dirname "$script")/../tests/support/geoclue2_mock.py}")
fi

if [ -z "${HALVORN_IDLE_INNER:-}" ]; then
    if { [ "$mode" = default ] || [ "$mode" = versus ] || [ "$mode" = full ]; } && ! command -v plank >/dev/null; then
        if [ "$(id -u)" = 0 ]; then
            if ! apt-get install -y --no-install-recommends plank >/dev/null; then
                apt-get update >/dev/null
                apt-get install -y --no-install-recommends plank >/dev/null
            fi
        else
            echo "plank is not installed; run as root to install it, or install the package plank" >&2
            exit 1
        fi
    fi
    export HALVORN_IDLE_INNER=1
    exec "$(dirname "$script")/../tests/support/with-x.sh" --bare 1920x1080 "$script" "${arguments[@]}"
fi

scratch=$(mktemp -d)
bus=
program=
home=
address=
fake=
pulse=
sound=()
system_bus=
system_address=
geoclue_mock=
cleanup() {
    [ -n "$geoclue_mock" ] && kill "$geoclue_mock" 2>/dev/null || true
    [ -n "$fake" ] && kill "$fake" 2>/dev/null || true
    for pid in "${sound[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "$system_bus" ] && kill "$system_bus" 2>/dev/null || true
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

HOME="$scratch/wm" XDG_CONFIG_HOME="$scratch/wm/config" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.05
done
hz=$(getconf CLK_TCK)

# A fresh home and session bus for the next program. Only the program and the bus get the
# session's environment (see in_session), so what carries it was started for the program.
new_session() {
    home=$scratch/$1
    mkdir -p "$home/run" "$home/data/Halvorn" && chmod 700 "$home/run"
    address=
    { read -r address; read -r bus; } < <(in_session dbus-daemon --session --fork --print-address=1 --print-pid=1)
}

# Runs a command with the session's environment in place of this subshell, so that a command
# started in the background has the pid in $!.
in_session() {
    exec env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" ${address:+"DBUS_SESSION_BUS_ADDRESS=$address"} \
        ${pulse:+"PULSE_SERVER=$pulse"} ${system_address:+"DBUS_SYSTEM_BUS_ADDRESS=$system_address"} "$@"
}

end_session() {
    [ -n "$program" ] && { kill -TERM "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
    program=
    [ -n "$fake" ] && { kill "$fake" 2>/dev/null || true; wait "$fake" 2>/dev/null || true; }
    fake=
    for pid in "${sound[@]}"; do kill "$pid" 2>/dev/null || true; done
    sound=()
    pulse=
    [ -n "$geoclue_mock" ] && { kill "$geoclue_mock" 2>/dev/null || true; wait "$geoclue_mock" 2>/dev/null || true; }
    geoclue_mock=
    [ -n "$system_bus" ] && { kill "$system_bus" 2>/dev/null || true; }
    system_bus=
    system_address=
    local helper
    for helper in $(helpers); do
        kill "$helper" 2>/dev/null || true
    done
    kill "$bus" 2>/dev/null || true
    bus=
}

# Every process below $1, not $1 itself.
descendants() {
    ps -e -o pid=,ppid= | awk -v root="$1" '
        { parent[$1] = $2 }
        END {
            for (p in parent) {
                for (q = parent[p]; q > 1; q = parent[q]) {
                    if (q == root) { print p; break }
                    if (!(q in parent)) { break }
                }
            }
        }'
}

# One line per thread: tid, voluntary and involuntary switches, nanoseconds on a CPU, name.
threads() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v t="${task##*/}" -v run="$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)" '
            /^Name:/ { name = $2 }
            /^voluntary_ctxt_switches/ { v = $2 }
            /^nonvoluntary_ctxt_switches/ { n = $2 }
            END { print t, v + 0, n + 0, run + 0, name }' "$task/status" 2>/dev/null || true
    done
}

# Processes started for the program: its own children and what its bus started (not the fake
# player, which stands for one the desktop runs). Services the
# bus starts may leave it for init, so they are found by the session's runtime folder, which
# only this session's processes have in their environment.
helpers() {
    local file pid
    {
        descendants "$program"
        descendants "$bus"
        for file in $(grep -l -s -z -x "XDG_RUNTIME_DIR=$home/run" /proc/[0-9]*/environ); do
            pid=${file#/proc/}
            echo "${pid%/environ}"
        done
    } | sort -un | grep -v -x -e "$program" -e "$bus" -e "$$" -e "${fake:-$$}" || true
}

report() {
    local label=$1 before=$2 after=$3 rss_anon rss_file libs children
    rss_anon=$(awk '/^RssAnon:/ { print $2 }' "/proc/$program/status")
    rss_file=$(awk '/^RssFile:/ { f = $2 } /^RssShmem:/ { s = $2 } END { print f + s }' "/proc/$program/status")
    libs=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$program/maps" | sort -u)
    children=$(helpers)
    local library_count library_mb helper_text="none" names="" rss=0 pid
    library_count=$(echo "$libs" | grep -c . || true)
    library_mb=$(echo "$libs" | xargs -r stat -L -c %s 2>/dev/null | awk '{ s += $1 } END { printf "%.1f", s / 1048576 }')
    if [ -n "$children" ]; then
        for pid in $children; do
            names="$names$(cat /proc/"$pid"/comm 2>/dev/null || echo gone),"
            rss=$((rss + $(awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status 2>/dev/null || echo 0)))
        done
        helper_text="$(echo "$children" | wc -l) (${names%,}; $((rss / 1024)) MB)"
    fi
    awk -v label="$label" -v s="$seconds" -v anon="$rss_anon" -v file="$rss_file" \
        -v thr="$(ls /proc/"$program"/task | wc -l)" -v libs="$library_count" -v libmb="$library_mb" \
        -v helpers="$helper_text" -v main="$program" '
        NR == FNR { v[$1] = $2; n[$1] = $3; run[$1] = $4; next }
        {
            dv = $2 - v[$1]; dn = $3 - n[$1]; dr = $4 - run[$1]
            wake += dv; preempt += dn; cpu += dr
            if ($1 == main) { mainwake = dv }
            if (dv / s > 1 / 60) { per = per sprintf("    %-18s %6.2f wake/s\n", $5 " (" $1 ")", dv / s) }
        }
        END {
            printf "%-26s %7.3f %7.2f %6.2f %9.2f %6.1f %6.1f %4d %5d %7s  %s\n", label, 100 * cpu / 1e9 / s,
                wake / s, mainwake / s, preempt / s, anon / 1024, file / 1024, thr, libs, libmb, helpers
            printf "%s", per
        }' "$before" "$after"
}

# Measures the running $program for $seconds after $settle seconds.
measure() {
    local label=$1
    sleep "$settle"
    threads "$program" >"$scratch/before"
    sleep "$seconds"
    threads "$program" >"$scratch/after"
    report "$label" "$scratch/before" "$scratch/after"
}

wait_for_window() {
    local tries=0
    until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ]; then
            echo "no window named $1 appeared" >&2
            return 1
        fi
        sleep 0.05
    done
}

# Writes Halvorn's default configuration (onboarding done), changed by the Python lines in $2.
configure() {
    "$halvorn" --write-fixture-config "$home/data/Halvorn/config.json" >/dev/null 2>&1
    python3 - "$home/data/Halvorn/config.json" "$1" <<'PY'
import copy, json, sys, uuid
path, change = sys.argv[1], sys.argv[2]
with open(path) as f:
    config = json.load(f)
def widget(kind):
    return {"id": str(uuid.uuid4()).upper(), "kind": kind, "options": {}, "title": ""}
exec(change)
with open(path, "w") as f:
    json.dump(config, f, indent=2, sort_keys=True)
PY
}

# Three to-dos in the session's personal task list, due around now.
seed_tasks() {
    local folder=$home/data/evolution/tasks/system
    mkdir -p "$folder"
    {
        printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Benchmark//EN\r\n'
        printf 'BEGIN:VTODO\r\nUID:%s@benchmark\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:%s\r\nDUE:%s\r\nEND:VTODO\r\n' \
            rent "Pay rent" "$(date -u -d '-2 hours' +%Y%m%dT%H%M00Z)" \
            call "Call Ana" "$(date -u -d '+3 hours' +%Y%m%dT%H%M00Z)" \
            plants "Water plants" "$(date -u -d '+1 day' +%Y%m%dT%H%M00Z)"
        printf 'END:VCALENDAR\r\n'
    } >"$folder/tasks.ics"
}

start_halvorn() {
    xdotool mousemove 960 540
    in_session "$halvorn" >/dev/null 2>&1 &
    program=$!
    # Ready once its main loop has opened the single-instance socket (a hidden dock shows nothing).
    local tries=0
    until [ -S "$home/run/com.brackenfold.Halvorn.socket" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ]; then
            echo "halvorn did not start" >&2
            return 1
        fi
        sleep 0.05
    done
}

# Plank showing its CPU monitor, battery and applications docklets. Its dock items are files in
# its launchers folder, in the order its settings list them.
measure_plank_docklets() {
    new_session "plank-docklets-${1:-1}"
    mkdir -p "$home/config/plank/dock1/launchers"
    local docklet
    for docklet in cpumonitor battery applications; do
        printf '[PlankDockItemPreferences]\nLauncher=docklet://%s\n' "$docklet" \
            >"$home/config/plank/dock1/launchers/$docklet.dockitem"
    done
    (in_session gsettings set net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/ dock-items \
        "['cpumonitor.dockitem', 'battery.dockitem', 'applications.dockitem']")
    in_session plank >/dev/null 2>&1 &
    program=$!
    wait_for_window '^plank$' || true
    measure "plank + docklets"
    end_session
}

echo "idle for ${seconds} s after ${settle} s, pointer still; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
echo "program                      cpu%  wake/s main/s preempt/s  anon   file  thr  libs lib-MB  helpers"

if [ "$mode" = metrics ]; then
    for shown in bookmarks "$kinds"; do
        new_session "metrics-${shown//,/-}"
        seed_tasks
        configure "
config['layout'] = 'fixed'
shown = next(p for p in config['profiles'] if p['id'] == config['activeProfileID'])
shown['widgets'] = [widget(kind) for kind in '$shown'.split(',')]
"
        start_halvorn
        measure "$shown"
        end_session
    done
    exit 0
fi

if [ "$mode" = now-playing ]; then
    for playing in no yes; do
        new_session "playing-$playing"
        in_session "$player" halvornidle Paused </dev/null >/dev/null 2>&1 &
        fake=$!
        configure "
config['layout'] = 'fixed'
config.pop('rememberedMediaSource', None)
if '$playing' == 'yes':
    shown = next(p for p in config['profiles'] if p['id'] == config['activeProfileID'])
    shown['widgets'].append(widget('nowPlayingExpanded'))
    config['rememberedMediaSource'] = 'system'
"
        start_halvorn
        if [ "$playing" = yes ]; then
            measure "fixture + now playing"
        else
            measure "fixture"
        fi
        end_session
    done
    exit 0
fi

# A PulseAudio server of the session's own with a null sink, and a player on it for each name
# given; they stand for what the desktop runs, so they are started outside the session's
# environment.
start_sound() {
    local socket=$home/pulse-native name
    env PULSE_RUNTIME_PATH="$home/pulse-run" PULSE_STATE_PATH="$home/pulse-state" pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        -L "module-null-sink sink_name=speakers" >/dev/null 2>&1 &
    sound+=($!)
    pulse=unix:$socket
    until PULSE_SERVER=$pulse pactl info >/dev/null 2>&1; do
        sleep 0.05
    done
    for name in "$@"; do
        PULSE_SERVER=$pulse pacat --client-name="$name" --raw /dev/zero >/dev/null 2>&1 &
        sound+=($!)
    done
}

if [ "$mode" = app-volume ]; then
    for controlled in no yes; do
        new_session "app-volume-$controlled"
        start_sound "Music Player" "Video Player"
        configure "
config['layout'] = 'fixed'
shown = next(p for p in config['profiles'] if p['id'] == config['activeProfileID'])
shown['widgets'].insert(0, widget('appVolume'))
"
        start_halvorn
        if [ "$controlled" = yes ]; then
            wait_for_window '^Halvorn Dock$'
            read -r x y width height < <(xdotool search --onlyvisible --name '^Halvorn Dock$' getwindowgeometry --shell |
                awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } /^WIDTH=/ { w = $2 } /^HEIGHT=/ { h = $2 } END { print x, y, w, h }')
            xdotool mousemove $((x + 40)) $((y + height / 2)) click 1
            wait_for_window '^App Volume$'
            # Clicks at places in the panel, measured from its top-left corner once it stopped
            # moving: each row's button, then its slider's groove; the second row moves down by the
            # first one's second line once that is under control.
            click_in_panel() {
                local now last=
                while now=$(xwininfo -id "$(xdotool search --onlyvisible --name '^App Volume$' | head -1)" |
                    awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
                             /Height/ { h = $2 } END { print x + 0, y + 0, h + 0 }') &&
                    [ "$now" != "$last" ]; do
                    last=$now
                    sleep 0.5
                done
                read -r px py _ <<<"$now"
                xdotool mousemove $((px + $1)) $((py + $2)) click 1
            }
            click_in_panel 317 157
            click_in_panel 120 190
            click_in_panel 317 247
            click_in_panel 120 280
            sleep 0.5
            apps=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["apps"]))' \
                "$home/data/Halvorn/app-volume-recovery.json" 2>/dev/null || echo 0)
            [ "$apps" = 2 ] || echo "only $apps apps came under control" >&2
            wmctrl -c 'App Volume'
            xdotool mousemove 960 300
            measure "two apps controlled"
        else
            measure "fixture + App Volume tile"
        fi
        end_session
    done
    exit 0
fi

# Ten seconds of soft stereo noise as the session's Rain sound.
write_rain() {
    mkdir -p "$home/data/Halvorn/Sounds"
    python3 - "$home/data/Halvorn/Sounds/Rain.wav" <<'PY'
import random, struct, sys, wave
random.seed(7)
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(44100)
    frames = bytearray()
    for _ in range(441000):
        value = int(random.uniform(-3000, 3000))
        frames += struct.pack("<hh", value, value)
    out.writeframes(bytes(frames))
PY
}

# Waits until the named window stops moving and prints its top-left corner.
settled_corner() {
    local now last=
    while now=$(xwininfo -id "$(xdotool search --onlyvisible --name "$1" | head -1)" |
        awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 } END { print x + 0, y + 0 }') &&
        [ "$now" != "$last" ]; do
        last=$now
        sleep 0.5
    done
    echo "$now"
}

if [ "$mode" = sounds ]; then
    for playing in none rain noise ocean; do
        new_session "sounds-$playing"
        start_sound
        write_rain
        configure "
config['layout'] = 'fixed'
shown = next(p for p in config['profiles'] if p['id'] == config['activeProfileID'])
shown['widgets'].insert(0, widget('backgroundSound'))
"
        start_halvorn
        if [ "$playing" = none ]; then
            measure "fixture + sounds tile"
        else
            wait_for_window '^Halvorn Dock$'
            read -r x y height < <(xdotool search --onlyvisible --name '^Halvorn Dock$' getwindowgeometry --shell |
                awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } /^HEIGHT=/ { h = $2 } END { print x, y, h }')
            xdotool mousemove $((x + 40)) $((y + height / 2)) click 1
            wait_for_window '^Background Sounds$'
            read -r px py < <(settled_corner '^Background Sounds$')
            if [ "$playing" != rain ]; then
                # The sound picker, then the sound from its list.
                xdotool mousemove $((px + 224)) $((py + 162)) click 1
                sleep 0.5
                if [ "$playing" = noise ]; then
                    xdotool type --delay 100 "Balanced"
                else
                    xdotool type --delay 100 "Ocean"
                fi
                xdotool key Return
                sleep 0.5
            fi
            xdotool mousemove $((px + 194)) $((py + 233)) click 1
            # A file is decoded into memory before it plays.
            for _ in $(seq 200); do
                streams=$(PULSE_SERVER=$pulse pactl list short sink-inputs | wc -l)
                [ "$streams" = 0 ] || break
                sleep 0.1
            done
            [ "$streams" = 1 ] || echo "$streams sounds play, not one" >&2
            wmctrl -c 'Background Sounds'
            xdotool mousemove 960 300
            case $playing in
            rain) measure "Rain (a file) playing" ;;
            noise) measure "Balanced Noise playing" ;;
            *) measure "Ocean (made here) playing" ;;
            esac
        fi
        end_session
    done
    exit 0
fi

if [ "$mode" = weather ]; then
    for place in city current; do
        new_session "weather-$place"
        if [ "$place" = current ]; then
            # A system bus of its own with GeoClue2 on it, started outside the session: it stands
            # for the desktop's, as the fake player does.
            { read -r system_address; read -r system_bus; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
            DBUS_SYSTEM_BUS_ADDRESS=$system_address /usr/bin/python3 -m dbusmock --system --template "$geoclue" \
                </dev/null >/dev/null 2>&1 &
            geoclue_mock=$!
            until DBUS_SYSTEM_BUS_ADDRESS=$system_address dbus-send --system --print-reply --dest=org.freedesktop.DBus \
                /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:org.freedesktop.GeoClue2 >/dev/null 2>&1; do
                if ! kill -0 "$geoclue_mock" 2>/dev/null; then
                    echo "the GeoClue2 stand-in did not start (python3-dbusmock)" >&2
                    exit 1
                fi
                sleep 0.05
            done
        fi
        configure "
config['layout'] = 'fixed'
shown = next(p for p in config['profiles'] if p['id'] == config['activeProfileID'])
tile = widget('weatherCurrent')
tile['options'] = {'weatherLocation': 'current'} if '$place' == 'current' else {'weatherLocation': 'city', 'city': 'Zurich'}
shown['widgets'].append(tile)
"
        start_halvorn
        if [ "$place" = current ]; then
            measure "fixture + weather, current"
        else
            measure "fixture + weather, city"
        fi
        end_session
    done
    exit 0
fi

if [ "$mode" = benchmark ]; then
    new_session default
    configure 'pass'
    start_halvorn
    measure "default"
    end_session
    new_session benchmark
    xdotool mousemove 960 540
    in_session "$halvorn" --benchmark "$seconds" --benchmark-warmup "$settle" \
        --benchmark-out "$scratch/benchmark.json" >/dev/null 2>&1 &
    program=$!
    # The warm-up starts as launching completes, just before the dock shows.
    wait_for_window '^Halvorn Dock$'
    whole=$seconds
    seconds=$((whole - 5))
    measure "benchmark run"
    seconds=$whole
    wait "$program" || true
    program=
    end_session
    cat "$scratch/benchmark.json"
    echo
    exit 0
fi

if [ "$mode" = versus ]; then
    for run in $(seq "$runs"); do
        measure_plank_docklets "$run"
        new_session "default-$run"
        configure 'pass'
        start_halvorn
        measure "default"
        end_session
    done
    exit 0
fi

if [ "$mode" = full ]; then
    measure_plank_docklets
    new_session default
    configure 'pass'
    start_halvorn
    measure "default"
    end_session
    new_session full
    seed_tasks
    configure "
config['layout'] = 'fixed'
config['rememberedMediaSource'] = 'system'
shown = next(p for p in config['profiles'] if p['id'] == config['activeProfileID'])
shown['widgets'] = [widget(kind) for kind in (
    'digitalClock', 'weatherCurrent', 'calendarNextEvent', 'remindersToday', 'quickTodo', 'pomodoro',
    'timer', 'cpu', 'ram', 'networkDownload', 'nowPlayingExpanded', 'clipboard', 'applications',
    'appLauncher', 'folderLauncher', 'audioOutput', 'topApps', 'analyticsGitHub', 'claudePlanUsage')]
weather = next(w for w in shown['widgets'] if w['kind'] == 'weatherCurrent')
weather['options'] = {'weatherLocation': 'city', 'city': 'Zurich'}
"
    start_halvorn
    measure "full"
    end_session
    exit 0
fi

if [ "$mode" = floor ]; then
    for beat in wake put; do
        new_session "window-$beat"
        in_session "$window" "$beat" >/dev/null 2>&1 &
        program=$!
        wait_for_window '^Ticking Window$'
        if [ "$beat" = wake ]; then
            measure "Qt window, wakes"
        else
            measure "Qt window, puts 24 x 24"
        fi
        end_session
    done
    new_session default
    configure 'pass'
    start_halvorn
    measure "default"
    end_session
    exit 0
fi

new_session plank
in_session plank >/dev/null 2>&1 &
program=$!
wait_for_window '^plank$' || true
measure "plank"
end_session

measure_plank_docklets

new_session default
configure 'pass'
start_halvorn
measure "default"
end_session

new_session reveal
configure 'config["layout"] = "revealBottom"'
start_halvorn
measure "default, reveal at edge"
end_session

# Two profiles: the first adds a voice memo tile (first in the row) and a calendar tile, the second
# is the default; a profile's hot key (Ctrl+Alt+Super and its digit) selects it.
new_session extra
configure '
shown = next(p for p in config["profiles"] if p["id"] == config["activeProfileID"])
plain = copy.deepcopy(shown)
plain["id"] = str(uuid.uuid4()).upper()
plain["name"] = "Plain"
for w in plain["widgets"]:
    w["id"] = str(uuid.uuid4()).upper()
shown["widgets"][:0] = [widget("voiceMemo"), widget("calendarNextEvent")]
config["profiles"].append(plain)
'
start_halvorn
wait_for_window '^Halvorn Dock$'
read -r x y width height < <(xdotool search --onlyvisible --name '^Halvorn Dock$' getwindowgeometry --shell |
    awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } /^WIDTH=/ { w = $2 } /^HEIGHT=/ { h = $2 } END { print x, y, w, h }')
xdotool mousemove $((x + 40)) $((y + height / 2)) click 1
wait_for_window '^Voice Memo$'
xdotool mousemove 960 300
measure "calendar + voice panel"
wmctrl -c 'Voice Memo'
xdotool key ctrl+alt+super+1
measure "after they close"
end_session

cat <<EOF
goals for the default dock: at most 2 wake-ups/s and 0.05 % of a core, at most 50 MB resident,
at most 8 threads, no helper process
EOF
