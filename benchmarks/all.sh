#!/usr/bin/env bash
# Runs every benchmark of benchmarks/README.md one after another, each as that page says, and
# keeps what each printed in a folder: the figures of the page come from these files. Before
# each benchmark it prints the machine's load, which the page gives beside the figures.
# The idle-dock scripts measure for a minute or more each: the whole run takes about an hour.
# Usage: benchmarks/all.sh [build folder] [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-benchmark-results}")
mkdir -p "$out"
support=tests/support

run() {
    local name=$1
    shift
    echo "== $name: load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
    "$@" >"$out/$name.txt" 2>&1 || echo "   $name failed (exit $?), see $out/$name.txt"
}

export QT_QPA_PLATFORM=offscreen
run configuration "$build/benchmarks/configuration_benchmark"
run store "$build/benchmarks/store_benchmark"
run command_bar "$build/benchmarks/command_bar_benchmark"
run system_readings "$build/benchmarks/system_readings_benchmark"
run local_usage "$build/benchmarks/local_usage_benchmark"
run hook_instructions benchmarks/hook-instructions.sh "$build/src/halvorn"
run connected "$build/benchmarks/connected_benchmark"
run direct_provider "$build/benchmarks/direct_provider_benchmark"
run network_check "$build/benchmarks/network_check_benchmark"
run usage "$build/benchmarks/usage_benchmark"
run tile "$build/benchmarks/tile_benchmark"
run productivity "$build/benchmarks/productivity_benchmark"
run dock_view "$build/benchmarks/dock_view_benchmark"
run library "$build/benchmarks/library_benchmark"
run settings "$build/benchmarks/settings_benchmark"
run settings_drag "$build/benchmarks/settings_drag_benchmark"
run now_playing "$support/with-session-bus.sh" "$build/benchmarks/now_playing_benchmark"
run system_controls "$support/with-system-bus.sh" "$build/benchmarks/system_controls_benchmark"
unset QT_QPA_PLATFORM
run dock_tick "$support/with-x.sh" --bare 1920x1080 "$build/benchmarks/dock_tick_benchmark"
run video_capture "$support/with-x.sh" 1600x900 "$build/benchmarks/video_capture_benchmark"
run window_service "$support/with-x.sh" 1600x900 "$build/benchmarks/window_service_benchmark"
run startup benchmarks/startup.sh "$build/src/halvorn" 10
run hostile_files benchmarks/hostile-files.sh "$build/src/halvorn"
run hostile_folder_settings benchmarks/hostile-folder-settings.sh "$build/src/halvorn"
run app_icon_drop benchmarks/app-icon-drop.sh "$build/src/halvorn" "$build/benchmarks/file_drag_source"
run eds_comes_back benchmarks/eds-comes-back.sh "$build/src/halvorn" 3
run eds_many_tasks benchmarks/eds-many-tasks.sh "$build/src/halvorn" 2
run file_search_icons benchmarks/file-search-icons.sh "$build/src/halvorn" 3
run diagnose benchmarks/diagnose.sh "$build/src/halvorn" 3
run windows_at_once benchmarks/windows-at-once.sh "$build/src/halvorn" 2
run dock_idle benchmarks/dock-idle.sh "$build/src/halvorn" 60 10
run dock_idle_versus benchmarks/dock-idle.sh --versus=3 "$build/src/halvorn" 60 10
run dock_idle_metrics benchmarks/dock-idle.sh --metrics "$build/src/halvorn" 30 10
run dock_idle_now_playing benchmarks/dock-idle.sh --now-playing "$build/src/halvorn" 30 10
run dock_idle_floor benchmarks/dock-idle.sh --floor "$build/src/halvorn" 60 10
run note_paste benchmarks/note-paste.sh "$build/src/halvorn" 5
run clock_steps benchmarks/clock-steps.sh "$build/src/halvorn" 2
run long_lists_todos env HALVORN_LIST=todos HALVORN_COUNT=10000 benchmarks/long-lists.sh "$build/src/halvorn" 2
run long_lists_todos_50000 env HALVORN_LIST=todos HALVORN_COUNT=50000 benchmarks/long-lists.sh "$build/src/halvorn" 2
run long_lists_todos_quit env HALVORN_LIST=todos HALVORN_COUNT=50000 HALVORN_QUIT_AT_ONCE=1 \
    benchmarks/long-lists.sh "$build/src/halvorn" 2
run long_lists_clipboard env HALVORN_LIST=clipboard benchmarks/long-lists.sh "$build/src/halvorn" 2
run long_lists_shelf env HALVORN_LIST=shelf benchmarks/long-lists.sh "$build/src/halvorn" 2
run long_lists_shelf_pictures env HALVORN_LIST=shelf HALVORN_SHELF=pictures benchmarks/long-lists.sh "$build/src/halvorn" 2
run long_lists_folders env HALVORN_LIST=folders benchmarks/long-lists.sh "$build/src/halvorn" 2
run panel_cycles benchmarks/panel-cycles.sh "$build/src/halvorn"
echo "== done: load $(cut -d' ' -f1-3 /proc/loadavg); results in $out"
