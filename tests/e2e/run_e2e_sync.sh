#!/usr/bin/env bash
# One notebook on three machines: three Syncthing instances on 127.0.0.1 share a folder
# between three homes, and a Jotwell on each (own home, own display, own locale: en_US,
# de_DE, ja_JP) captures notes into its copy of the document. Changes synced in are
# followed, also through the third machine; writes made while the machines cannot reach each
# other leave conflict copies, which are merged; another program rewrites one document in
# place and stalls part-way while users capture notes. At the end the three
# documents are the same bytes, with every note once.   run_e2e_sync.sh PATH/TO/jotwell
# (tests/stress/sync_three.sh runs the same for many random rounds.)
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/e2e_lib.sh"
source "$here/sync_lib.sh"

bring_up 3000 || { echo "e2e sync: $passed passed, $failed failed"; exit 1; }

# --- a change synced in is followed ---------------------------------------------------------------
for side in "${sides[@]}"; do
    title="${side,,}1"
    check "a note captured on $side" capture "$side" "$title"
    check "... is asked nothing: what came in before was read in" calm "$side"
    stamp=$(stamp_of "$side" "$title")
    check "... stamped in $side's regional formats ($stamp)" regional "$side" "$stamp"
    settle
    for other in $(others "$side"); do
        check "... reaches $other, whose Jotwell reads it in" followed "$other" "$title"
    done
done
check_notebook "all connected"

# --- A and B apart, both reaching C: changes travel through it ---------------------------------
apart A B
check "a note captured on A while it cannot reach B" capture A a2
settle
check "... reaches B through C" followed B a2
check "a note captured on B after it, asked nothing" eval 'capture B b2 && calm B'
settle
check "... reaches A through C" followed A b2
check "A and B reach each other again" together A B
check_notebook "through the third machine"

# --- all three apart, each captures: conflict copies, merged on C ----------------------------------
all_apart
for side in "${sides[@]}"; do
    check "a note captured on $side while all are apart" capture "$side" "${side,,}3"
done
for side in "${sides[@]}"; do scan "$side"; done
check "the three reach each other again" all_together
check "Syncthing leaves conflict copies on every machine" \
    eval 'settle && [ "$(copies A)" -ge 1 ] && [ "$(copies B)" = "$(copies A)" ] && [ "$(copies C)" = "$(copies A)" ]'
check "jotwell merge on C takes them in, and the removal of the copies reaches all" converge C
check "... and every Jotwell reads the merged document in" all_followed
for side in "${sides[@]}"; do check "... $side is asked nothing" calm "$side"; done
check_notebook "after the merge"

# --- A and B change one note while apart: one "(conflict) " note --------------------------------
all_apart
notes edit "$(doc_of A)" "seed 7" "changed on A"
check "a note changed on A by another program is read in there" followed_text A "changed on A"
check "... and a note captured on A after it" capture A a4
notes edit "$(doc_of B)" "seed 7" "changed on B"
check "the same note changed on B is read in there" followed_text B "changed on B"
check "... and a note captured on B after it" capture B b4
changed_twice "seed 7"
scan A; scan B
# A and B meet first, so that one copy is made of the version that loses; C, which changed
# nothing, then takes what they agreed on.
check "A and B reach each other again" together A B
check "... and then C" eval 'settle && together A C && together B C'
check "jotwell merge on A takes the copy in" converge A
check "... and every Jotwell reads the merged document in" all_followed
check_notebook "after one note was changed on two sides"

# --- another program rewrites B's document slowly; A gets the half-written file, C is away -----
meanwhile() { # while the writer stalls
    check "B's half-written file reaches A" wait_for 30 cmp -s "$(doc_of A)" "$(doc_of B)"
    check "a note captured on A while it holds that file" capture A a5 kept
    check "... is asked nothing" calm A
    check "a note captured on C, away, meanwhile" capture C c5
}
offline C
stalled_write B b5 3 5 meanwhile
check "A's note captured meanwhile is in A's document once the file is whole" \
    wait_for 30 eval '[ "$(titled "$(doc_of A)" a5)" = 1 ]'
scan C
settle # A and B agree on the whole file before C's version meets it
check "C reaches the others again" online C
check "jotwell merge on A takes the copies in" converge A
check "... and every Jotwell reads the merged document in" all_followed
check_notebook "after the half-written file"

# --- last: each captures in turn, asked nothing, beside every other note ---------------------------
for side in "${sides[@]}"; do
    check "a last note captured on $side" capture "$side" "${side} last"
    check "... is asked nothing" calm "$side"
    settle
done
check "nothing is left to merge" converge A
check_notebook "at the end"

echo "e2e sync: $passed passed, $failed failed"
[ "$failed" = 0 ]
