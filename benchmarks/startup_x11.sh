#!/usr/bin/env bash
# Start-up and first show on a large document, as a user meets them: the built program in an X
# session of its own (Xvfb, openbox, trayer) with DOCUMENT as its document. Three rounds, each
# from a fresh start, of
#   start: the program started until its tray icon is mapped in the panel
#   show:  a left click on the icon until the viewer is mapped, its rows read
# and the best of each, in milliseconds and as a ratio to F (the document read into memory and
# its lines indexed, measured by bench_ini in the same run).
#   benchmarks/startup_x11.sh PATH/TO/jotwell PATH/TO/bench_ini DOCUMENT
# The waits poll the X server every 10 ms or so; each figure is good to about 20 ms.
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
bench_ini="$(readlink -f "${2:?path to bench_ini}")"
source_doc="$(readlink -f "${3:?a document}")"
source "$(dirname "$0")/../tests/e2e/e2e_lib.sh"
floor=$("$bench_ini" "$source_doc" | awk '/^floor: read \+ index/{print $(NF-1)}')
start_session 1366x768
mkdir -p "$appdir"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# The viewer: the window titled after the document.
viewer_window() { xdotool search --onlyvisible --name "^Jotwell.Jotwell - Jotwell\$" 2>/dev/null | head -1; }
best_start=""; best_show=""
for round in 1 2 3; do
    cp "$source_doc" "$doc"
    sync
    t0=$(now_ms)
    "$bin" >"$scratch/round$round.log" 2>&1 &
    app=$!
    pids+=($app)
    until icon=$(tray_window "$app"); do
        running "$app" || { echo "Jotwell ended at start"; cat "$scratch/round$round.log"; exit 1; }
        [ $(( $(now_ms) - t0 )) -lt 60000 ] || { echo "no tray icon after a minute"; exit 1; }
        sleep 0.01
    done
    start=$(( $(now_ms) - t0 ))
    sleep 2 # the black-box copy and the backup run apart; the click comes once they are done
    t1=$(now_ms)
    xdotool mousemove --window "$icon" 8 8 click 1
    until [ -n "$(viewer_window)" ]; do
        [ $(( $(now_ms) - t1 )) -lt 60000 ] || { echo "no viewer after a minute"; exit 1; }
        sleep 0.01
    done
    show=$(( $(now_ms) - t1 ))
    echo "round $round: start $start ms, show $show ms"
    [ -z "$best_start" ] || [ "$start" -lt "$best_start" ] && best_start=$start
    [ -z "$best_show" ] || [ "$show" -lt "$best_show" ] && best_show=$show
    [ "$round" = 1 ] && import -window root "$scratch/../jotwell-startup-shown.png" 2>/dev/null
    kill -TERM "$app"
    wait_for 30 eval '! running $app' || kill -9 "$app"
    rm -rf "$appdir"/* "$XDG_DATA_HOME"/Jotwell/* 2>/dev/null
    mkdir -p "$appdir"
done
echo "floor F: read + index $floor ms"
echo "start: exec to tray icon $best_start ms"
echo "show: click to viewer with rows $best_show ms"
awk -v s="$best_start" -v v="$best_show" -v f="$floor" \
    'BEGIN { printf "ratio start %.2f\nratio show %.2f\n", s / f, v / f }'
