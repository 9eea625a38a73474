#!/usr/bin/env bash
# The memory the running program keeps over many captures made the way a user makes them:
# in an X session of its own (Xvfb, openbox, trayer), the hot key pressed, a line typed,
# Ctrl+Enter. Prints the resident memory once started (the viewer closed), after 10, 100 and
# CAPTURES captures, each once the program is idle again. With DOCUMENT, a copy of it is the
# program's document.
#   benchmarks/capture_memory_x11.sh PATH/TO/jotwell [CAPTURES [DOCUMENT]]   (default 500)
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
captures="${2:-500}"
document="${3:-}"
source "$(dirname "$0")/../tests/e2e/e2e_lib.sh"
start_session 1366x768
if [ -n "$document" ]; then mkdir -p "$appdir" && cp "$document" "$doc"; fi
start_jotwell bench.log || { echo "Jotwell did not start"; exit 1; }
[ -n "$document" ] || dismiss_first_start_warning >/dev/null 2>&1
resident() { awk '/VmRSS/{print $2}' "/proc/$app/status"; }
sleep 5 # the black-box copy and the backup made at start are done
echo "resident once started: $(resident) kB"
for i in $(seq "$captures"); do
    xdotool key ctrl+super+a
    wait_for 10 editor_open || { echo "no editor at capture $i"; exit 1; }
    type_into_editor "note number $i typed here"
    wait_for 10 editor_closed || { echo "the editor stayed open at capture $i"; exit 1; }
    case $i in
    10 | 100 | "$captures")
        sleep 5 # idle: the copy into the black box that every capture starts is done
        echo "resident after $i captures: $(resident) kB"
        ;;
    esac
done
kill -TERM "$app"
