#!/bin/sh
# Runs a command on the X display in $DISPLAY (an Xvfb of its own, from xvfb-run) with openbox
# managing it, and Qt drawing there instead of offscreen. openbox keeps its settings in a
# throwaway folder and stops with the command.
#
# Usage: xvfb-run -a -s "-screen 0 WxHx24" with-openbox.sh COMMAND [ARGUMENT...]
set -eu

scratch=$(mktemp -d "${TMPDIR:-/tmp}/halvorn-openbox.XXXXXX")
wm=
start_openbox() {
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
        openbox --sm-disable >>"$scratch/openbox.log" 2>&1 &
    wm=$!
}
start_openbox
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# openbox is in charge once it names itself on the root window. One that left before that starts
# again; if none takes charge, what it said is shown.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 400 ]; then
        echo "openbox did not take charge of $DISPLAY" >&2
        cat "$scratch/openbox.log" >&2
        exit 1
    fi
    if ! kill -0 "$wm" 2>/dev/null; then
        wait "$wm" 2>/dev/null || true
        start_openbox
    fi
    sleep 0.05
done

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
