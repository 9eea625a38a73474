#!/usr/bin/env bash
# The notebook on three machines for many rounds, run by hand (minutes): the set-up of
# tests/e2e/run_e2e_sync.sh, then rounds chosen at random from the seed. A round parts the
# machines (none, one away, two apart with the third between, all apart), captures notes on
# random sides, has another program change one note on two sides apart, or rewrite a document
# in place slowly, stalling for seconds, while users capture on it and elsewhere; then it
# brings all together, merges the conflict copies with jotwell merge on a random side and
# checks that the three documents are the same bytes with every note once, and that the
# stalled side's black box never lost a note.
#   sync_three.sh PATH/TO/jotwell ROUNDS [SEED]     (KEEP_SCRATCH=1 keeps the files)
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
rounds="${2:?number of rounds}"
seed="${3:-$(( $(date +%s) % 32768 ))}"
e2e="$(cd "$(dirname "$0")/../e2e" && pwd)"
source "$e2e/e2e_lib.sh"
source "$e2e/sync_lib.sh"
RANDOM=$seed
echo "sync three: seed $seed, $rounds rounds, files in $scratch"

# Random picks without a subshell, which would not move the parent's sequence on.
pick() { picked=${*:$((RANDOM % $# + 1)):1}; }
roll() { rolled=$((RANDOM % $1)); } # 0 ... n-1
other_than() { # side...: $picked is a side that is none of them
    local s choice=()
    for s in "${sides[@]}"; do [[ " $* " == *" $s "* ]] || choice+=("$s"); done
    pick "${choice[@]}"
}
titles=0
captures() { # side count [kept]: that many notes captured there
    local k
    for k in $(seq "$2"); do
        titles=$((titles + 1))
        check "$1 captures r$round-$titles" capture "$1" "r$round-$titles" ${3:-}
        check "... asked nothing" calm "$1"
    done
}

# While the writer stalls another side captures. Where that side reaches the writer's, it
# first gets the half-written file: a version of its own made before would meet the writer's
# as a conflict, and Syncthing would move the file being written aside.
meanwhile() {
    if [ "$away" != "$writer" ] && [ "$away" != "$also" ]; then
        check "$writer's half-written file reaches $also" \
            wait_for 30 cmp -s "$(doc_of "$also")" "$(doc_of "$writer")"
    fi
    captures "$also" 1 kept
}

bring_up 3000 || { echo "e2e sync: $passed passed, $failed failed (seed $seed)"; exit 1; }
for round in $(seq "$rounds"); do
    before_round=$failed
    pick online away split apart twice stall
    kind=$picked
    echo "--- round $round: $kind"
    case "$kind" in
    online) # in turn, each change passed on before the next
        roll 3
        for _ in $(seq $((rolled + 1))); do
            pick "${sides[@]}"; captures "$picked" 1; settle
        done ;;
    away) # one side away; it and the others capture
        pick "${sides[@]}"; away=$picked
        offline "$away"
        roll 2; captures "$away" $((rolled + 1))
        other_than "$away"; roll 2; captures "$picked" "$rolled"
        for s in "${sides[@]}"; do scan "$s"; done
        check "$away comes back" online "$away" ;;
    split) # two apart, the third between them
        pick "${sides[@]}"; x=$picked; other_than "$x"; y=$picked
        apart "$x" "$y"
        captures "$x" 1; settle
        check "... reaches $y through the third" followed "$y" "r$round-$titles"
        captures "$y" 1; settle
        check "... reaches $x through the third" followed "$x" "r$round-$titles"
        check "$x and $y meet again" together "$x" "$y" ;;
    apart) # every side on its own
        all_apart
        for s in "${sides[@]}"; do roll 3; captures "$s" "$rolled"; done
        for s in "${sides[@]}"; do scan "$s"; done
        check "all meet again" all_together ;;
    twice) # one note changed by another program on two sides apart, the third quiet
        all_apart
        pick "${sides[@]}"; x=$picked; other_than "$x"; y=$picked
        note="seed $((round * 7 % 2900 + 50))"
        for s in "$x" "$y"; do
            notes edit "$(doc_of "$s")" "$note" "changed on $s in round $round"
            check "$s reads the change to \"$note\" in" followed_text "$s" "changed on $s in round $round"
            roll 2; captures "$s" "$rolled"
        done
        changed_twice "$note"
        scan "$x"; scan "$y"
        check "all meet again" all_together ;;
    stall) # a slow writer on one side; another side maybe away; captures meanwhile
        pick "${sides[@]}"; writer=$picked
        pick none "${sides[@]}"; away=$picked
        [ "$away" = none ] || offline "$away"
        other_than "$writer"; also=$picked
        roll 4; count=$((rolled + 1)); roll 6; stall=$((rolled + 3))
        titles=$((titles + 1))
        stalled_write "$writer" "r$round-$titles" "$count" "$stall" meanwhile
        if [ "$away" != none ]; then scan "$away"; check "$away comes back" online "$away"; fi ;;
    esac
    pick "${sides[@]}"
    check "round $round: everything passed on, copies merged on $picked" converge "$picked"
    check_notebook "round $round ($kind)"
    # What went wrong would be said again in every later round: the first is the one to read.
    if [ "$failed" != "$before_round" ]; then
        echo "stopped after round $round of $rounds ($kind); KEEP_SCRATCH=1 keeps $scratch"
        break
    fi
done
echo "e2e sync: $passed passed, $failed failed (seed $seed)"
[ "$failed" = 0 ]
