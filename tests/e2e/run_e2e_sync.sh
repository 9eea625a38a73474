#!/usr/bin/env bash
# One notebook on two machines: two Syncthing instances on 127.0.0.1 share a folder between
# two homes, and a Jotwell on each (own home, own display) captures notes into its copy of
# the document. Changes synced in are followed; writes made on both sides while the machines
# cannot reach each other leave a conflict copy, which is merged; at the end both sides hold
# one document with every note once.   run_e2e_sync.sh PATH/TO/jotwell
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/e2e_lib.sh"
peer() { /usr/bin/python3 "$here/syncthing_peer.py" "$@"; }
export STNOUPGRADE=1 STNODEFAULTFOLDER=1

# --- two Syncthing instances that know only each other, on 127.0.0.1 ----------------------------
for side in A B; do
    mkdir -p "$scratch/$side/home" "$scratch/$side/data" "$scratch/$side/runtime" \
        "$scratch/$side/sync"
    chmod 700 "$scratch/$side/runtime"
    syncthing generate --home="$scratch/$side/st" --no-default-folder --skip-port-probing \
        >"$scratch/$side/generate.log" 2>&1 || { echo "FAIL!  : syncthing generate"; exit 1; }
done
id_a=$(peer id "$scratch/A/st"); id_b=$(peer id "$scratch/B/st")
listen_a=$(peer free-port); listen_b=$(peer free-port)
gui_a=$(peer free-port); gui_b=$(peer free-port)
peer config "$scratch/A/st" "$listen_a" "$gui_a" "$id_b" "$listen_b" "$scratch/A/sync"
peer config "$scratch/B/st" "$listen_b" "$gui_b" "$id_a" "$listen_a" "$scratch/B/sync"
check "no Syncthing setting reaches beyond this machine" eval \
    '! grep -hE "<(globalAnnounceEnabled|localAnnounceEnabled|relaysEnabled|natEnabled|crashReportingEnabled)>true" \
        "$scratch/A/st/config.xml" "$scratch/B/st/config.xml"'
for side in A B; do
    syncthing serve --home="$scratch/$side/st" --no-browser --no-restart --no-upgrade \
        --logfile="$scratch/$side/syncthing.log" >/dev/null 2>&1 &
    pids+=($!)
done
stop_syncthing() { peer shutdown "$scratch/A/st"; peer shutdown "$scratch/B/st"; }
trap 'stop_syncthing; cleanup' EXIT
check "the two Syncthing instances connect" peer wait-connected "$scratch/A/st" "$id_b" 60
sync_from() { # side: its changes reach the other side
    if [ "$1" = A ]; then peer sync "$scratch/A/st" "$id_b" 60; else peer sync "$scratch/B/st" "$id_a" 60; fi
}

# --- one document, synced to both -----------------------------------------------------------------
doc_a="$scratch/A/sync/notes.Jotwell"; doc_b="$scratch/B/sync/notes.Jotwell"
printf '[Options]\r\nDoNotifier=0\r\nDoBackup=0\r\n\r\n[Content]\r\nCount=1\r\n1={S}\r\n\r\n' > "$doc_a"
printf '[{S}]\r\nTitle=start\r\nNoteCount=1\r\nNoteLine0=shared\r\n\r\n' >> "$doc_a"
sync_from A
check "the document reaches the second machine" wait_for 30 test -s "$doc_b"

# --- a Jotwell on each side -----------------------------------------------------------------------
start_side() { # side: Xvfb, openbox and trayer of its own, then Jotwell on its copy
    local home="$scratch/$1"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$home/display" || return 1
    local display=":$(head -1 "$home/display")"
    DISPLAY="$display" start_desktop || return 1
    printf 'export DISPLAY=%s HOME=%s XDG_DATA_HOME=%s XDG_RUNTIME_DIR=%s\n' "$display" \
        "$home/home" "$home/data" "$home/runtime" > "$home/env"
    mkdir -p "$home/data/Jotwell"; : > "$home/data/Jotwell/Jotwell.cfg"
    ( source "$home/env"; exec "$bin" "$home/sync/notes.Jotwell" ) >"$home/jotwell.log" 2>&1 &
    pids+=($!)
    ( source "$home/env"; wait_for 30 eval 'tray_window >/dev/null' )
}
capture() { # side title: a note typed into that side's Jotwell
    ( source "$scratch/$1/env"
      "$bin" --add-note >/dev/null 2>&1
      wait_for 15 editor_open || { import -window root "$scratch/$1-noeditor.png" 2>/dev/null; exit 1; }
      type_into_editor "$2 body" "$2"
      wait_for 15 editor_closed ) || return 1
    local file="$scratch/$1/sync/notes.Jotwell"
    wait_for 10 grep -q "^Title=$2"$'\r'"\?$" "$file"
}
question() { # side: a question or message shown there
    ( source "$scratch/$1/env"
      xdotool search --onlyvisible --name '^(Jotwell - Document Changed|Jotwell|Error)$' 2>/dev/null | head -1 )
}
titled() { # file title: how often a note has that title
    tr -d '\r' < "$1" | grep -cx "Title=$2"
}
# A Jotwell that read its document in again copies it into its black box.
followed() { # side title
    local box="$scratch/$1/data/Jotwell/BlackBox/notes.Jotwell" title="$2"
    wait_for 20 eval '[ "$(titled "$box" "$title" 2>/dev/null)" = 1 ]'
}
check "the first machine's Jotwell runs" start_side A
check "the second machine's Jotwell runs" start_side B

# --- a change synced in is followed ------------------------------------------------------------
check "a note captured on the first machine" capture A a1
sync_from A
check "... reaches the second machine's file" wait_for 30 eval '[ "$(titled "$doc_b" a1)" = 1 ]'
check "... and its Jotwell reads it in" followed B a1
check "a note captured on the second machine after it" capture B b1
check "... is written without a question: the synced change was read in" \
    eval '[ -z "$(question B)" ] && [ "$(titled "$doc_b" a1)" = 1 ]'
sync_from B
check "... and reaches the first machine" wait_for 30 eval '[ "$(titled "$doc_a" b1)" = 1 ]'
check "... whose Jotwell reads it in" followed A b1

# --- both write while they cannot reach each other: a conflict copy ----------------------------------
peer pause "$scratch/A/st" "$id_b"; peer pause "$scratch/B/st" "$id_a"
check "a note on the first machine while apart" capture A a2
check "a note on the second machine while apart" capture B b2
# Each side takes its own change into its index before they meet again: two versions of one
# file, neither knowing the other.
peer scan "$scratch/A/st"; peer scan "$scratch/B/st"
peer resume "$scratch/A/st" "$id_b"; peer resume "$scratch/B/st" "$id_a"
peer wait-connected "$scratch/A/st" "$id_b" 60
copies() { ls "$scratch/$1/sync" | grep -c '^notes\.sync-conflict-.*\.Jotwell$'; }
sync_from A; sync_from B
check "Syncthing leaves a conflict copy on both machines" \
    wait_for 60 eval '[ "$(copies A)" = 1 ] && [ "$(copies B)" = 1 ]'

# --- merged on the first machine ------------------------------------------------------------------
copy=$(ls "$scratch/A/sync"/notes.sync-conflict-*.Jotwell | head -1)
( source "$scratch/A/env"; "$bin" merge "$doc_a" "$copy" ) >"$scratch/merge.out" 2>&1
check "jotwell merge takes the copy in" test $? = 0
check "... and moves it to the trash" eval '[ "$(copies A)" = 0 ] &&
    ls "$scratch/A/data/Trash/files" | grep -q "^notes\.sync-conflict-"'
sync_from A
check "the merged document and the copy's removal reach the second machine" \
    wait_for 60 eval '[ "$(copies B)" = 0 ] && cmp -s "$doc_a" "$doc_b"'
check "... whose Jotwell reads it in" followed B a2
for title in start a1 b1 a2 b2; do
    check "\"$title\" is in both documents once" \
        eval '[ "$(titled "$doc_a" "$title")" = 1 ] && [ "$(titled "$doc_b" "$title")" = 1 ]'
done
check "both documents list five notes" \
    eval '[ "$(count_of "$doc_a" Content)" = 5 ] && [ "$(count_of "$doc_b" Content)" = 5 ]'
# The Jotwells follow: a last note on the second machine lands beside all of them, unasked.
check "a last note on the second machine" capture B b3
check "... is written without a question, beside every other note" \
    eval '[ -z "$(question B)" ] && [ "$(count_of "$doc_b" Content)" = 6 ]'

echo "e2e sync: $passed passed, $failed failed"
[ "$failed" = 0 ]
