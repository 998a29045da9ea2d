#!/bin/sh
# Runs a command with a private bus standing in for the system bus (and the session bus too), in
# a throwaway home folder: services that live on the system bus (logind, NetworkManager, BlueZ,
# UPower) are started on it by the test, and the machine's own are never reached.
#
# Usage: with-system-bus.sh COMMAND [ARGUMENT...]
set -eu
here=$(dirname "$0")
exec "$here/with-session-bus.sh" sh -c 'DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" exec "$@"' -- "$@"
