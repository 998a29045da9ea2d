#!/bin/sh
# Runs a command against a Secret Service of its own: a private D-Bus session with an unlocked
# gnome-keyring whose keyrings live in a throwaway home folder. The user's session bus and
# keyring are never reached, and a keyring prompt fails at once instead of waiting for a
# display.
#
# Usage: with-keyring.sh COMMAND [ARGUMENT...]
set -eu

scratch=$(mktemp -d "${TMPDIR:-/tmp}/halvorn-keyring.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/runtime"

export HOME="$scratch/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
export HALVORN_PRIVATE_KEYRING=1
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK DISPLAY WAYLAND_DISPLAY

status=0
dbus-run-session -- sh -c '
    # A login keyring needs a password to be created unlocked; this one guards nothing but the
    # scratch folder.
    printf "halvorn-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    # The daemon may take its bus name only after it returns: wait, or the first request would
    # start a second daemon through D-Bus activation.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
            | grep -q "boolean true"; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ]; then
            echo "with-keyring.sh: gnome-keyring-daemon did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    exec "$@"
' sh "$@" || status=$?
exit "$status"
