#!/usr/bin/env bash
# Two Jotwells, each with a home and a display of its own, capture into one document at the
# same time through the hand-over (jotwell --add-note), answering "Reload" whenever asked.
# The document is large enough that each save takes a while, so that one's save often falls
# into the other's. Every note must land in the document.
#   run_e2e_race.sh PATH/TO/jotwell [CAPTURES EACH]
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
count="${2:-50}"
source "$(dirname "$0")/e2e_lib.sh"

shared="$scratch/docs/shared.Jotwell"
notes=1500
{
    printf '[Options]\r\nDoNotifier=0\r\nAutoSave=0\r\n\r\n[Content]\r\nCount=%d\r\n' "$notes"
    for i in $(seq "$notes"); do printf '%d={OLD-%d}\r\n' "$i" "$i"; done
    printf '\r\n'
    for i in $(seq "$notes"); do
        printf '[{OLD-%d}]\r\nTitle=old note %d\r\nNoteCount=3\r\n' "$i" "$i"
        printf 'NoteLine0=%s\r\nNoteLine1=%s\r\nNoteLine2=%s\r\n\r\n' \
            "a line of an older note, long enough to weigh" "another of its lines" "and $i"
    done
} > "$shared"

start_as() { # name: Xvfb, openbox and trayer on a display of their own, then a Jotwell with
             # its own home on the shared document
    local home="$scratch/$1"
    mkdir -p "$home/home" "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$home/display" || return 1
    local display=":$(head -1 "$home/display")"
    DISPLAY="$display" start_desktop || return 1
    printf 'export DISPLAY=%s HOME=%s XDG_DATA_HOME=%s XDG_RUNTIME_DIR=%s\n' "$display" \
        "$home/home" "$home/data" "$home/runtime" > "$home/env"
    ( source "$home/env"; exec "$bin" "$shared" ) >"$scratch/$1.log" 2>&1 &
    pids+=($!)
    ( source "$home/env"; wait_for 30 eval 'tray_window >/dev/null' )
}
question_window() { xdotool search --onlyvisible --name '^Jotwell - Document Changed$' 2>/dev/null | head -1; }
other_window() { # a message nobody expects here (an error, a copy kept)
    xdotool search --onlyvisible --name '^(Jotwell|Error|Jotwell - Error|Question)$' 2>/dev/null | head -1
}
stored() { grep -q "^Title=$1"$'\r'"\?$" "$shared"; }

drive() { # name: count captures, each waiting until its note is in the file
    source "$scratch/$1/env"
    local i title missed=0 surprises=0
    for i in $(seq "$count"); do
        title="$1 note $i"
        "$bin" --add-note >/dev/null 2>&1
        wait_for 15 editor_open || { missed=$((missed + 1)); continue; }
        type_into_editor "$title" "$title"
        for _ in $(seq 200); do
            if [ -n "$(question_window)" ]; then
                focus "$(question_window)"
                xdotool key alt+r
                wait_for 5 eval '[ -z "$(question_window)" ]'
            elif [ -n "$(other_window)" ]; then
                surprises=$((surprises + 1))
                xdotool getwindowname "$(other_window)" >>"$scratch/$1.surprises"
                focus "$(other_window)"
                xdotool key Escape
                wait_for 5 eval '[ -z "$(other_window)" ]'
            elif editor_closed && stored "$title"; then
                break
            else
                sleep 0.1
            fi
        done
        stored "$title" || missed=$((missed + 1))
    done
    echo "$missed $surprises" > "$scratch/$1.result"
}

check "the first instance runs on a display of its own" start_as A
check "the second instance runs on a display of its own" start_as B
started=$(date +%s)
drive A &
driver_a=$!
drive B &
driver_b=$!
wait "$driver_a" "$driver_b"
echo "captures took $(( $(date +%s) - started )) s"
lost=0
for who in A B; do
    for i in $(seq "$count"); do stored "$who note $i" || lost=$((lost + 1)); done
done
check "all $((2 * count)) notes are in the document (lost: $lost)" test "$lost" -eq 0
check "Content lists every note once" \
    test "$(count_of "$shared" Content)" = "$((notes + 2 * count))"
check "no note is listed twice" \
    test "$(tr -d '\r' < "$shared" | awk '/^\[Content\]/{f=1;next} /^\[/{f=0} f&&/^[0-9]+=/' |
        cut -d= -f2 | sort | uniq -d | wc -l)" = 0
check "nothing asked but the disk-change question" \
    eval '[ ! -e "$scratch/A.surprises" ] && [ ! -e "$scratch/B.surprises" ]'
[ -e "$scratch/A.surprises" ] && sort "$scratch/A.surprises" | uniq -c
[ -e "$scratch/B.surprises" ] && sort "$scratch/B.surprises" | uniq -c
for who in A B; do
    ( source "$scratch/$who/env"; kill -TERM "$(pgrep -f "^$bin $shared" | head -1)" ) 2>/dev/null
done
echo "e2e race: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
