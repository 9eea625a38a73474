# One notebook on three machines, for the sync tests: three Syncthing instances on
# 127.0.0.1 share a folder between three homes, and a Jotwell on each (own home, own
# display with openbox and trayer, own locale) follows its copy of the document.
# Sourced after e2e_lib.sh, with the program's path in $bin.
# shellcheck shell=bash
e2e="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sides=(A B C)
declare -A lang=([A]=en_US.UTF-8 [B]=de_DE.UTF-8 [C]=ja_JP.UTF-8)
declare -A st_id listen_port gui_port
peer() { /usr/bin/python3 "$e2e/syncthing_peer.py" "$@"; }
notes() { /usr/bin/python3 "$e2e/sync_notes.py" "$@"; }
export STNOUPGRADE=1 STNODEFAULTFOLDER=1
: > "$scratch/expected" # every title the documents must hold once
: > "$scratch/twice"    # those changed on two sides apart: beside them one "(conflict) " note

must() { # name, command...: a check whose outcome the caller goes by
    local was=$failed
    check "$@"
    [ "$failed" = "$was" ]
}
doc_of() { echo "$scratch/$1/sync/notes.Jotwell"; }
box_of() { echo "$scratch/$1/data/Jotwell/BlackBox/notes.Jotwell"; }
recovery_of() { echo "$scratch/$1/data/Jotwell/Recovered.Jotwell"; }
others() { local s; for s in "${sides[@]}"; do [ "$s" = "$1" ] || echo "$s"; done; }
homes() { local s; for s in "${sides[@]}"; do echo "$scratch/$s/st"; done; }
expect() { printf '%s\n' "$@" >> "$scratch/expected"; }
changed_twice() { printf '%s\n' "$@" >> "$scratch/twice"; }
titled() { # file title: how often a note has that title
    tr -d '\r' < "$1" | grep -cxF "Title=$2"
}

# --- the machines ---------------------------------------------------------------------------
# The C library's locale of each machine, made in a folder of the test's own (LOCPATH), so
# that nothing of the system is touched. Qt takes its formats from LANG with or without it;
# with it, the program runs as it does on a machine set up in that language.
make_locales() {
    local side name
    mkdir -p "$scratch/locales"
    for side in "${sides[@]}"; do
        name=${lang[$side]}
        localedef -i "${name%%.*}" -f UTF-8 "$scratch/locales/$name" \
            >>"$scratch/localedef.log" 2>&1
        LOCPATH="$scratch/locales" LC_ALL="$name" locale 2>&1 >/dev/null | grep -q . && return 1
    done
    return 0
}
make_machines() { # three Syncthing instances, each knowing the other two
    local side other specs
    for side in "${sides[@]}"; do
        mkdir -p "$scratch/$side"/{home,data,config,cache,state,runtime,sync}
        chmod 700 "$scratch/$side/runtime"
        syncthing generate --home="$scratch/$side/st" --no-default-folder --skip-port-probing \
            >"$scratch/$side/generate.log" 2>&1 || return 1
        st_id[$side]=$(peer id "$scratch/$side/st")
        listen_port[$side]=$(peer free-port)
        gui_port[$side]=$(peer free-port)
    done
    for side in "${sides[@]}"; do
        specs=()
        for other in $(others "$side"); do specs+=("${st_id[$other]}@${listen_port[$other]}"); done
        peer config "$scratch/$side/st" "${listen_port[$side]}" "${gui_port[$side]}" \
            "$scratch/$side/sync" "${specs[@]}" || return 1
    done
}
configs_local() { # nothing in any config reaches beyond this machine
    local side ok=0
    for side in "${sides[@]}"; do peer check-local "$scratch/$side/st" || ok=1; done
    return $ok
}
start_machines() {
    local side
    for side in "${sides[@]}"; do
        syncthing serve --home="$scratch/$side/st" --no-browser --no-restart --no-upgrade \
            --logfile="$scratch/$side/syncthing.log" >/dev/null 2>&1 &
        pids+=($!)
    done
}
stop_machines() { peer shutdown $(homes); }
ids_of() { local s; for s; do echo "${st_id[$s]}"; done; }
connected() { # side others...: that side reaches them
    local side="$1"; shift
    peer wait-connected "$scratch/$side/st" 60 $(ids_of "$@")
}
all_connected() { local s; for s in "${sides[@]}"; do connected "$s" $(others "$s") || return 1; done; }
# Pauses and resumes: two sides that cannot reach each other may still both reach the third.
apart() { # side side
    peer pause "$scratch/$1/st" "${st_id[$2]}"; peer pause "$scratch/$2/st" "${st_id[$1]}"
}
together() { # side side
    peer resume "$scratch/$1/st" "${st_id[$2]}"; peer resume "$scratch/$2/st" "${st_id[$1]}"
    connected "$1" "$2" && connected "$2" "$1"
}
offline() { local s; for s in $(others "$1"); do apart "$1" "$s"; done; }
online() { local s; for s in $(others "$1"); do together "$1" "$s" || return 1; done; }
all_apart() { apart A B; apart A C; apart B C; }
all_together() { together A B && together A C && together B C; }
scan() { peer scan "$scratch/$1/st"; } # the side takes its own changes into its index
settle() { peer settle "${1:-90}" $(homes); } # nothing left to pass on between those that meet

# The three machines with the document of that many notes on each, and a Jotwell on each.
bring_up() { # notes
    check "the machines' locales are made (${lang[A]}, ${lang[B]}, ${lang[C]})" make_locales
    must "three Syncthing instances are set up" make_machines || return 1
    check "no Syncthing setting reaches beyond this machine" eval \
        '! grep -hE "<(globalAnnounceEnabled|localAnnounceEnabled|relaysEnabled|natEnabled|crashReportingEnabled)>true" \
            $(homes | sed "s|$|/config.xml|")'
    check "every address Syncthing listens on, serves or dials is on 127.0.0.1" configs_local
    start_machines
    trap 'stop_machines; cleanup' EXIT
    must "the three Syncthing instances connect" all_connected || return 1
    notes make "$(doc_of A)" "$1"
    seq -f 'seed %g' "$1" >> "$scratch/expected"
    must "the document of $1 notes ($(stat -c %s "$(doc_of A)") bytes) reaches the other two machines" \
        eval 'settle && same_bytes' || return 1
    local side
    for side in "${sides[@]}"; do
        must "$side's Jotwell runs (${lang[$side]})" start_side "$side" || return 1
    done
}

# --- the Jotwells ---------------------------------------------------------------------------
start_side() { # side: Xvfb, openbox and trayer of its own, then Jotwell on its copy
    local home="$scratch/$1"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$home/display" || return 1
    local display=":$(head -1 "$home/display")"
    DISPLAY="$display" start_desktop || return 1
    {
        printf 'export DISPLAY=%s HOME=%s XDG_DATA_HOME=%s XDG_CONFIG_HOME=%s ' "$display" \
            "$home/home" "$home/data" "$home/config"
        printf 'XDG_CACHE_HOME=%s XDG_STATE_HOME=%s XDG_RUNTIME_DIR=%s\n' "$home/cache" \
            "$home/state" "$home/runtime"
        printf 'unset LANGUAGE LC_ALL LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY '
        printf 'LC_MESSAGES LC_PAPER LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT '
        printf 'LC_IDENTIFICATION\n'
        printf 'export LANG=%s LOCPATH=%s\n' "${lang[$1]}" "$scratch/locales"
    } > "$home/env"
    mkdir -p "$home/data/Jotwell"; : > "$home/data/Jotwell/Jotwell.cfg"
    ( source "$home/env"; exec "$bin" "$home/sync/notes.Jotwell" ) >>"$home/jotwell.log" 2>&1 &
    pids+=($!)
    ( source "$home/env"; wait_for 30 eval 'tray_window >/dev/null' )
}
capture() { # side title [kept]: a note typed into that side's Jotwell; unless kept, it is
            # then awaited in that side's file
    ( source "$scratch/$1/env"
      "$bin" --add-note >/dev/null 2>&1
      wait_for 15 editor_open || { import -window root "$scratch/$1-noeditor.png" 2>/dev/null; exit 1; }
      type_into_editor "$2 body" "$2"
      wait_for 15 editor_closed ) || return 1
    expect "$2"
    [ "${3:-}" = kept ] && return 0
    local file title="$2"
    file=$(doc_of "$1")
    wait_for 15 eval '[ "$(titled "$file" "$title")" = 1 ]'
}
# No question or message is open on the side. One that is, is answered so that nothing is
# lost (Keep both, then the message that says so) and the side does not count as calm.
calm() { # side
    ( source "$scratch/$1/env"
      asked=0
      for _ in 1 2 3 4; do
          w=$(xdotool search --onlyvisible --name '^Jotwell - Document Changed$' 2>/dev/null | head -1)
          [ -n "$w" ] || w=$(xdotool search --onlyvisible --name '^(Jotwell|Error|Jotwell - Error)$' 2>/dev/null | head -1)
          [ -n "$w" ] || break
          asked=1
          import -window root "$scratch/$1-question-$(date +%s%N).png" 2>/dev/null
          focus "$w"
          case "$(xdotool getwindowname "$w")" in
          *"Document Changed") xdotool key alt+k ;;
          *) xdotool key Escape ;;
          esac
          wait_for 5 eval '! xdotool search --onlyvisible --name "^(Jotwell - Document Changed|Jotwell|Error|Jotwell - Error)\$" 2>/dev/null | grep -qx "$w"'
      done
      exit $asked )
}
# A Jotwell that read its document in again copies it into its black box.
followed() { # side title
    local box title="$2"
    box=$(box_of "$1")
    wait_for 20 eval '[ "$(titled "$box" "$title" 2>/dev/null)" = 1 ]'
}
followed_text() { # side text: its black box holds that line of a note
    wait_for 20 grep -qF "$2" "$(box_of "$1")"
}
all_followed() { # every Jotwell read its document in as it stands
    local s
    for s in "${sides[@]}"; do wait_for 30 cmp -s "$(box_of "$s")" "$(doc_of "$s")" || return 1; done
}
# The note's creation stamp in the side's regional formats: Qt took them from its LANG.
stamp_of() { notes stamp "$(doc_of "$1")" "$2" | tr '\n' ' ' | sed 's/ $//'; }
regional() { # side "date time"
    local date time format pattern
    read -r date time <<<"$2"
    case "${lang[$1]}" in
    en_US*) format='%-m/%-d/%Y'; pattern='^[0-9]{1,2}:[0-9]{2}:[0-9]{2} (AM|PM)$' ;;
    de_DE*) format='%d.%m.%Y'; pattern='^[0-9]{2}:[0-9]{2}:[0-9]{2}$' ;;
    ja_JP*) format='%Y/%m/%d'; pattern='^[0-9]{1,2}時[0-9]{2}分[0-9]{2}秒$' ;;
    esac
    { [ "$date" = "$(date +"$format")" ] || [ "$date" = "$(date -d '-1 day' +"$format")" ]; } &&
        [[ "$time" =~ $pattern ]]
}

# --- the notebook as a whole ------------------------------------------------------------------
copies_on() { # side: the conflict copies beside its document (Syncthing's and Jotwell's own)
    ls "$scratch/$1/sync" | grep -E '^notes(\.sync-conflict-.*| \(.*\))\.Jotwell$' |
        sed "s|^|$scratch/$1/sync/|"
}
copies() { copies_on "$1" | grep -c .; }
merge_on() { # side: jotwell merge of every copy beside that side's document
    local list
    mapfile -t list < <(copies_on "$1")
    [ "${#list[@]}" -gt 0 ] || return 0
    echo "merge on $1: ${list[*]##*/}" >> "$scratch/merges.log"
    ( source "$scratch/$1/env"; "$bin" merge "$(doc_of "$1")" "${list[@]}" ) \
        >>"$scratch/merges.log" 2>&1
}
# Until no copy is left anywhere: everything passed on, the copies merged on the side given,
# the merged document passed on.
converge() { # side
    local round s
    for round in 1 2 3 4 5; do
        settle || return 1
        local left=0
        for s in "${sides[@]}"; do left=$((left + $(copies "$s"))); done
        [ "$left" = 0 ] && return 0
        merge_on "$1" || return 1
    done
    return 1
}
notebook_whole() { # side: every note awaited is in its document once, none lost, none twice
    notes verify "$(doc_of "$1")" "$scratch/expected" "$scratch/twice" > "$scratch/verify-$1.out"
}
same_bytes() { cmp -s "$(doc_of A)" "$(doc_of B)" && cmp -s "$(doc_of A)" "$(doc_of C)"; }
check_notebook() { # when: the three documents hold every note once, and the same bytes
    local s
    for s in "${sides[@]}"; do
        must "$1: $s's document holds every note once ($(notes count "$(doc_of "$s")") notes)" \
            notebook_whole "$s" || sed 's/^/         /' "$scratch/verify-$s.out"
    done
    check "$1: the three documents are the same bytes" same_bytes
}

# --- another program rewrites a document in place, slowly ------------------------------------------
stalls=0
# The file is truncated and written again through one descriptor, and the writer stalls at
# 30 % for some seconds: meanwhile the side's user captures a note. The side's Jotwell must
# neither read the half-written file in nor write over it; the note waits (in memory and in
# the recovery file) until the file is whole, and then lands beside the writer's notes.
stalled_write() { # side title notes stall-seconds [command run meanwhile...]
    local side="$1" title="$2" count="$3" stall="$4" state doc box before fewest last versions
    shift 4
    stalls=$((stalls + 1))
    state="$scratch/stall$stalls"; doc=$(doc_of "$side"); box=$(box_of "$side")
    mkdir -p "$state"
    notes titles "$doc" > "$state/held"
    before=$(grep -c . "$state/held")
    notes watch-box "$box" "$state" & pids+=($!)
    wait_for 10 test -e "$state/ready"
    notes write-slowly "$doc" "$side writer $stalls" "$count" "$stall" "$state" & pids+=($!)
    local k
    for k in $(seq "$count"); do expect "$side writer $stalls $k"; done
    { seq -f "$side writer $stalls %g" "$count"; echo "$title"; } >> "$state/held"
    check "another program rewrites $side's document in place and stalls at 30 %" \
        wait_for 20 test -e "$state/stalled"
    local ino
    ino=$(stat -c %i "$doc")
    check "a note captured on $side while the file is half written" capture "$side" "$title" kept
    check "... is asked nothing" calm "$side"
    check "... waits in the recovery file" \
        wait_for 10 eval '[ "$(titled "$(recovery_of "$side")" "$title" 2>/dev/null)" = 1 ]'
    check "... and $side's Jotwell leaves the half-written file alone" \
        eval '[ "$(stat -c %i "$doc")" = "$ino" ] && [ "$(titled "$doc" "$title")" = 0 ]'
    [ $# = 0 ] || "$@"
    : > "$state/go"
    check "the other program finishes and closes the file" wait_for 60 test -e "$state/done"
    check "... and nothing replaced the file while it was written" grep -qx intact "$state/done"
    check "$side's document then holds the note captured meanwhile" \
        wait_for 30 eval '[ "$(titled "$doc" "$title")" = 1 ]'
    must "... beside the other program's notes and every note it held before, each once" \
        eval 'notes holds "$doc" "$state/held" > "$state/holds.out"' ||
        sed 's/^/         /' "$state/holds.out"
    check "... and the recovery file lets the note go" \
        wait_for 10 eval '[ "$(titled "$(recovery_of "$side")" "$title" 2>/dev/null)" = 0 ]'
    : > "$state/stop"
    wait_for 10 test -e "$state/box"
    read -r fewest last versions < "$state/box" 2>/dev/null
    check "$side's black box never held fewer than the $before notes of before (fewest $fewest, in $versions versions)" \
        test "${fewest:-0}" -ge "$before"
    check "... and took the rewritten document in ($last notes)" \
        test "${last:-0}" -ge $((before + count + 1))
}
