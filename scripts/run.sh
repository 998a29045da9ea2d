#!/usr/bin/env bash
# Builds Halvorn and runs it. Without a display it runs on a virtual X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${HALVORN_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
cmake --build "$build" --parallel "$(nproc)" --target halvorn

command=("$build/src/halvorn" "$@")
# Notifications, the keyring and calendars live on the session bus.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    command=(dbus-run-session -- "${command[@]}")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Halvorn on a virtual X server (Xvfb)."
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "${command[@]}"
fi
exec "${command[@]}"
