#!/bin/sh
# Runs a command on a D-Bus session bus of its own that starts services on demand from a folder
# of its own only, HALVORN_SERVICE_FOLDER, which starts out with copies of the system's service
# files of the names given; a test takes a service away by removing its files there and asking
# the bus to reload its configuration.
#
# Usage: with-service-folder-bus.sh NAME-PREFIX... -- COMMAND [ARGUMENT...]
set -eu

scratch=$(mktemp -d "${TMPDIR:-/tmp}/halvorn-services.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/services"

while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
    for file in /usr/share/dbus-1/services/"$1"*.service; do
        [ -f "$file" ] && cp "$file" "$scratch/services/"
    done
    shift
done
[ "$#" -gt 0 ] && shift

cat >"$scratch/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$scratch/runtime</listen>
  <servicedir>$scratch/services</servicedir>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

export HALVORN_SERVICE_FOLDER="$scratch/services"
status=0
dbus-run-session --config-file="$scratch/session.conf" -- "$@" || status=$?
exit "$status"
