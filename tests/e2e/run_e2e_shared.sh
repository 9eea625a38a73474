#!/usr/bin/env bash
# Two Jotwells, each with a home of its own, on one document in a shared folder (as a sync
# tool would keep it): they capture in turn, each write finds the other's change and takes it
# in note by note, unasked, and no note is lost.   run_e2e_shared.sh PATH/TO/jotwell
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
source "$(dirname "$0")/e2e_lib.sh"
start_session 1280x1024

shared="$scratch/docs/shared.Jotwell"
printf '[Options]\r\nDoNotifier=0\r\n\r\n' > "$shared"

start_as() { # name: a Jotwell with its own home, data and runtime folders; pid in $app
    local home="$scratch/$1"
    mkdir -p "$home/home" "$home/data" "$home/runtime"
    chmod 700 "$home/runtime"
    HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
        "$bin" "$shared" >"$scratch/$1.log" 2>&1 &
    app=$!
    pids+=($app)
}
question_window() { xdotool search --onlyvisible --name '^Jotwell - Document Changed$' 2>/dev/null | head -1; }
question_open() { [ -n "$(question_window)" ]; }
question_closed() { [ -z "$(question_window)" ]; }
notes_in() { grep -c '^Title=' "$shared"; }

start_as first
first=$app
start_as second
second=$app
check "both instances run, each with its own tray icon" \
    wait_for 15 eval 'tray_window $first >/dev/null && tray_window $second >/dev/null'
# The hot keys go to the one that grabs them first; the other says what to bind instead.
told() {
    cat "$scratch/first.log" "$scratch/second.log" 2>/dev/null | grep 'could not be registered' |
        grep -q "$1"
}
check "the instance without the hot keys says which and what to bind instead" \
    wait_for 5 eval "told 'Ctrl+Super+A (jotwell --add-note)' && \
        told 'Ctrl+Shift+Super+A (jotwell --add-from-clipboard)'"

capture() { # pid, text, expect a question (yes/no)
    wait_for 5 editor_closed
    xdotool mousemove --window "$(tray_window "$1")" 10 10 click 2
    wait_for 10 editor_open || return 1
    type_into_editor "$2" "$2"
    if [ "$3" = yes ]; then
        wait_for 10 question_open || return 1
        focus "$(question_window)"
        xdotool key alt+r
        wait_for 10 question_closed || return 1
    fi
    wait_for 10 has_line "$shared" "NoteLine0=$2" || return 1
    [ "$3" = yes ] || question_closed
}

check "the first captures: no question (nothing changed)" capture "$first" "from first 1" no
check "the second captures: unasked, the other's note taken in" capture "$second" "from second 1" no
check "both notes are in the file" test "$(notes_in)" = 2
check "the first captures again: unasked" capture "$first" "from first 2" no
check "the second captures again: unasked" capture "$second" "from second 2" no
check "all four notes are in the file" test "$(notes_in)" = 4
check "Content lists all four" test "$(count_of "$shared" Content)" = 4
check "no copy was needed" test "$(ls "$scratch/docs" | wc -l)" = 1

# The command line beside two running instances: it answers by itself and touches nothing.
sum_before=$(md5sum < "$shared")
check "jotwell list answers with the four notes" \
    test "$(HOME="$scratch/first/home" XDG_DATA_HOME="$scratch/first/data" \
        XDG_RUNTIME_DIR="$scratch/first/runtime" "$bin" list "$shared" | wc -l)" = 4
check "jotwell export writes the URL list" \
    bash -c "'$bin' export urls '$shared' '$scratch/urls.txt' && test -f '$scratch/urls.txt'"
check "the document is untouched and both instances run on" \
    eval '[ "$(md5sum < "$shared")" = "$sum_before" ] && running $first && running $second'

kill -TERM "$first" "$second"
check "both end" wait_for 10 bash -c "! kill -0 $first 2>/dev/null && ! kill -0 $second 2>/dev/null"
check "ending writes nothing over the other's notes" test "$(notes_in)" = 4
for text in "from first 1" "from second 1" "from first 2" "from second 2"; do
    check "\"$text\" is kept" has_line "$shared" "NoteLine0=$text"
done

echo "e2e shared: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
