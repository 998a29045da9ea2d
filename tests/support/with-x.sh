#!/bin/sh
# Runs a command on a virtual X server of its own (Xvfb) with openbox managing it and Qt drawing
# there instead of offscreen. With --bare the server has no window manager and the environment
# is left as it was but for DISPLAY. The server and openbox stop with the command, also when this
# script is killed.
#
# Usage: with-x.sh [--bare] WIDTHxHEIGHT COMMAND [ARGUMENT...]
set -eu

bare=
if [ "${1:-}" = --bare ]; then
    bare=1
    shift
fi
if [ $# -lt 2 ]; then
    echo "usage: with-x.sh [--bare] WIDTHxHEIGHT COMMAND [ARGUMENT...]" >&2
    exit 2
fi
size=$1
shift

scratch=$(mktemp -d "${TMPDIR:-/tmp}/halvorn-x.XXXXXX")
server=
wm=
probe=
stop_probe() {
    if [ -n "$probe" ]; then
        kill "$probe" 2>/dev/null || true
        wait "$probe" 2>/dev/null || true
        probe=
    fi
}
stop() {
    stop_probe
    if [ -n "$wm" ]; then
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
    fi
    # Terminated, not killed, so that the server removes its lock file and socket.
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Servers started side by side race for display numbers: a number that looks free to two of them
# goes to both, and the later one takes the socket from the first one's clients (Xvfb's
# -displayfd takes no lock file at all). So the number is chosen and the server started one at a
# time, under a lock that tests/support/XServer.h takes too, and the server claims the number
# through its lock file as every X server does; one of someone else's that claims it first only
# makes this one try the next.
# -noreset: without it the server resets whenever its last client leaves and refuses new ones
# meanwhile (the probe below, openbox restarting, one test program after another).
lock=/tmp/halvorn-x.lock
[ -e "$lock" ] || : >>"$lock"
exec 9<"$lock"
flock 9
# The process that holds a display's lock file, empty when none does.
owner() {
    tr -dc 0-9 2>/dev/null <"/tmp/.X$1-lock" || true
}
# A display is taken while its lock file names a live process (Xvfb clears a stale one itself),
# or when it has a socket but no lock file.
taken() {
    if [ -e "/tmp/.X$1-lock" ]; then
        holder=$(owner "$1")
        [ -z "$holder" ] || [ -d "/proc/$holder" ]
        return
    fi
    [ -e "/tmp/.X11-unix/X$1" ]
}
number=100
display=
deadline=$(($(date +%s) + 60))
while [ "$number" -lt 1100 ] && [ -z "$display" ]; do
    if taken "$number"; then
        number=$((number + 1))
        continue
    fi
    setpriv --pdeathsig KILL Xvfb ":$number" -screen 0 "${size}x24" -noreset -nolisten tcp \
        9<&- >>"$scratch/xvfb.log" 2>&1 &
    server=$!
    # Ours once its lock file names it and it answers; gone when another server had the number.
    while [ -d "/proc/$server" ]; do
        if [ "$(owner "$number")" = "$server" ] && xprop -display ":$number" -root >/dev/null 2>&1; then
            display=":$number"
            break
        fi
        if [ "$(date +%s)" -gt "$deadline" ]; then
            echo "with-x.sh: Xvfb on :$number did not answer within a minute; it said:" >&2
            cat "$scratch/xvfb.log" >&2
            exit 1
        fi
        sleep 0.02
    done
    if [ -z "$display" ]; then
        wait "$server" 2>/dev/null || true
        server=
        number=$((number + 1))
    fi
done
flock -u 9
exec 9<&-
if [ -z "$display" ]; then
    echo "with-x.sh: no X server could be started; the last one said:" >&2
    tail -n 20 "$scratch/xvfb.log" >&2
    exit 1
fi
export DISPLAY="$display"

if [ -z "$bare" ]; then
    start_openbox() {
        HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
            setpriv --pdeathsig KILL openbox --sm-disable >>"$scratch/openbox.log" 2>&1 &
        wm=$!
    }
    start_openbox
    # openbox names itself on the root window and lists its clients before it is done starting,
    # and a window mapped in between stays unmapped for good. So it is in charge once it has
    # framed a window of ours (a small xmessage), started again every half second while it has
    # not; that window goes before the command starts, which so begins with no window listed. An
    # openbox that left starts again; if none takes charge within a minute, what it said is shown.
    deadline=$(($(date +%s) + 60))
    overdue() {
        if [ "$(date +%s)" -gt "$deadline" ]; then
            echo "with-x.sh: openbox did not take charge of $DISPLAY within a minute; it said:" >&2
            cat "$scratch/openbox.log" >&2
            exit 1
        fi
    }
    listed() {
        xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '# 0x'
    }
    tries=0
    until listed; do
        overdue
        if ! kill -0 "$wm" 2>/dev/null; then
            wait "$wm" 2>/dev/null || true
            start_openbox
        fi
        if [ $((tries % 25)) -eq 0 ]; then
            stop_probe
            xmessage -name halvorn-window-manager-probe -geometry 1x1+0+0 ' ' >/dev/null 2>&1 &
            probe=$!
        fi
        tries=$((tries + 1))
        sleep 0.02
    done
    stop_probe
    while listed; do
        overdue
        sleep 0.02
    done
    export QT_QPA_PLATFORM=xcb
fi

status=0
"$@" || status=$?
exit "$status"
