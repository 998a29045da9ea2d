# What the scripts that run the real program on a private bus share, sourced by them with their
# arguments ([path/to/halvorn] [runs]): the program and the number of runs, a virtual X server
# with openbox (the script starts again on one of its own when there is no display), and
# run_on_bus, which runs the Python on its standard input for one run.
script=$(realpath "$0")
halvorn=$(realpath "${1:-build/src/halvorn}")
runs=${2:-2}
support=$(dirname "$script")/../tests/support

if [ -z "${DISPLAY:-}" ]; then
    exec "$support/with-x.sh" 1920x1080 "$script" "$halvorn" "$runs"
fi

# run_on_bus NAME-PREFIX...: the Python on standard input, on a bus of its own whose services are
# those of the names given, with the program, the stall watcher, the core (HALVORN_CORE, or 0)
# and the run's number ($run) as its arguments. The run's line goes to descriptor 3; what the
# Python and the bus's services print otherwise is dropped.
run_on_bus() {
    "$support/with-service-folder-bus.sh" "$@" -- \
        /usr/bin/python3 - "$halvorn" "$(realpath "$(dirname "$script")/main-thread-stalls.py")" \
        "${HALVORN_CORE:-0}" "$run" 3>&1 >/dev/null 2>&1
}
