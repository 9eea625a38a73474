#!/usr/bin/env bash
# Black-box tests of the built program in a real X session: Xvfb with openbox and trayer
# (a tray host), driven by xdotool and xclip. It starts everything it needs and stops it by
# process id.   run_e2e.sh PATH/TO/jotwell
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
source "$(dirname "$0")/e2e_lib.sh"
start_session 1280x1024

# --- first start -------------------------------------------------------------------------
"$bin" >"$scratch/jotwell.log" 2>&1 &
app=$!
pids+=($app)
check "the tray icon appears" wait_for 15 eval 'tray_window >/dev/null'
check "the first start says the default document was not there, and closes" \
    dismiss_first_start_warning
check "first start makes the folders and the default document" \
    test -d "$appdir/BlackBox" -a -f "$doc"
check "the new default document has its options" has_line "$doc" "DoNotifier=1"

# --- middle click ------------------------------------------------------------------------
tray=$(tray_window)
xdotool mousemove --window "$tray" 10 10 click 2
check "a middle click opens the editor" wait_for 10 editor_open
read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"
check "the editor from the tray opens in the middle of the screen" \
    near "$(centre_of "$(editor_window)")" "$((screen_w / 2)) $((screen_h / 2))"
check "the editor's caption names the document type" \
    test "$(xdotool getwindowname "$(editor_window)")" = ".Jotwell - Jotwell :: Add Note"
type_into_editor "typed after a middle click" "Typed title"
check "OK stores the note" wait_for 10 has_line "$doc" "NoteLine0=typed after a middle click"
check "the note's keys are there" bash -c "tr -d '\r' < '$doc' | grep -qx 'Title=Typed title' &&
    tr -d '\r' < '$doc' | grep -qx 'NoteCount=1' && tr -d '\r' < '$doc' | grep -qx 'MetaCount=0' &&
    tr -d '\r' < '$doc' | grep -qx 'URL=http://'"
check "Content lists the note" test "$(count_of "$doc" Content)" = 1

# --- a left click shows the viewer ----------------------------------------------------------
wait_for 5 editor_closed
xdotool mousemove --window "$(tray_window)" 10 10 click 1
viewer_open() { xdotool search --onlyvisible --name '^Jotwell.Jotwell - Jotwell$' >/dev/null 2>&1; }
check "a left click shows the viewer" wait_for 10 viewer_open
w=$(xdotool search --onlyvisible --name '^Jotwell.Jotwell - Jotwell$' | head -1)
focus "$w"; xdotool key ctrl+F4
check "Close hides the viewer and saves its state" wait_for 10 has_line "$doc" "TagViewer=1"

# --- the hot keys --------------------------------------------------------------------------
wait_for 5 editor_closed
xdotool key ctrl+super+a
check "Ctrl+Super+A opens the editor" wait_for 10 editor_open
type_into_editor "typed after the hot key"
check "the hot-key note is stored" wait_for 10 has_line "$doc" "NoteLine0=typed after the hot key"
check "Content lists both notes" test "$(count_of "$doc" Content)" = 2

wait_for 5 editor_closed
printf 'https://example.org/some/page' | xclip -selection clipboard -i 2>/dev/null
xdotool key ctrl+shift+super+a
check "Ctrl+Shift+Super+A opens the editor" wait_for 10 editor_open
type_into_editor ""
check "the clipboard's URL is the note's URL" wait_for 10 has_line "$doc" "URL=https://example.org/some/page"
check "the clipboard text is title and body" bash -c "tr -d '\r' < '$doc' | grep -qx 'Title=https://example.org/some/page' &&
    tr -d '\r' < '$doc' | grep -qx 'NoteLine0=https://example.org/some/page'"
check "the comment says where it came from" bash -c "tr -d '\r' < '$doc' | grep -q '^Comment=Pasted From Clipboard @ '"

# --- a second start hands over ----------------------------------------------------------
other="$scratch/docs/other.Jotwell"
printf '[Options]\r\nInitials=Ot\r\n\r\n' > "$other"
( cd "$scratch/docs" && timeout 10 "$bin" other.Jotwell ) >/dev/null 2>&1
check "a second start with a file ends at once" test $? -eq 0
check "the first instance keeps running" running "$app"
check "the first instance opened the file (absolute path)" \
    wait_for 10 has_line "$cfg" "1=$other"

timeout 10 "$bin" --add-note >/dev/null 2>&1
check "--add-note hands the command over" wait_for 10 editor_open
type_into_editor "typed after --add-note"
check "that note lands in the open document" \
    wait_for 10 has_line "$other" "NoteLine0=typed after --add-note"

# --- exit from the tray menu ------------------------------------------------------------
wait_for 5 editor_closed
xdotool mousemove --window "$(tray_window)" 10 10 click 3
menu_window() {
    local w
    for w in $(xdotool search --onlyvisible --classname jotwell 2>/dev/null); do
        [ "$w" = "$(tray_window)" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$HEIGHT" -gt 100 ] && { echo "$w"; return 0; }
    done
    return 1
}
wait_for 5 eval 'menu_window >/dev/null'
menu=$(menu_window)
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove --window "$menu" $((WIDTH / 2)) $((HEIGHT - 10)) click 1   # "&Exit", the last item
check "Exit ends the program" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
check "Exit writes the settings with the last document" has_line "$cfg" "LastDoc=$other"
check "the settings file has its options" has_line "$cfg" "MRUStyle=1"
check "the documents keep their notes" bash -c "grep -q 'typed after the hot key' '$doc' &&
    grep -q 'typed after --add-note' '$other'"

# --- a running instance under stress -------------------------------------------------------
error_window() { xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -1; }
error_open() { [ -n "$(error_window)" ]; }
dismiss_error() {
    focus "$(error_window)"
    xdotool key Return
    wait_for 5 eval '! error_open'
}
start_jotwell jotwell2.log "$other"

mkfifo "$scratch/docs/pipe.Jotwell"
( cd "$scratch/docs" && timeout 10 "$bin" pipe.Jotwell ) >/dev/null 2>&1
check "a FIFO handed over is refused with a message" wait_for 10 error_open
check "the FIFO did not hang the running instance" running "$app"
dismiss_error

kill -STOP "$app"
started=$(date +%s)
( cd "$scratch/docs" && timeout 30 "$bin" other.Jotwell ) >"$scratch/second.log" 2>&1
status=$?
check "a second start beside a stopped instance ends with an error" test "$status" -eq 1
check "it says that Jotwell is running but not answering" grep -q "not answering" "$scratch/second.log"
check "it gave up within seconds" test $(( $(date +%s) - started )) -le 12
check "the stopped instance's socket is still there"     bash -c "ls '$XDG_RUNTIME_DIR' | grep -q 'socket\$'"
kill -CONT "$app"
check "the instance goes on once resumed" running "$app"

xdotool mousemove --window "$(tray_window)" 10 10 click 1
other_viewer() { xdotool search --onlyvisible --name '^other.Jotwell - Jotwell$' >/dev/null 2>&1; }
wait_for 10 other_viewer
rm -f "$cfg"
kill -TERM "$app"
check "SIGTERM ends the program while the viewer is shown" \
    wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
check "SIGTERM writes the settings" has_line "$cfg" "LastDoc=$other"

# --- a save that fails (a file size limit, as a full disk would) ------------------------------
# The document is near the limit; a note alone is well below it.
small="$scratch/docs/small.Jotwell"
padding=$(printf 'p%.0s' $(seq 1800))
printf '[Options]\r\nInitials=Sm\r\nPadding=%s\r\n\r\n' "$padding" > "$small"
cp "$small" "$scratch/small.before"
( ulimit -f 2; exec "$bin" "$small" ) >"$scratch/jotwell3.log" 2>&1 &
app=$!
pids+=($app)
wait_for 15 eval 'tray_window >/dev/null'
long_body=$(printf 'a body line to pass the limit %.0s' $(seq 3))
xdotool key ctrl+super+a
wait_for 10 editor_open
type_into_editor "$long_body" "Too big to save"
check "a failed save under the hot key is reported" wait_for 10 error_open
check "the program survives the failed save" running "$app"
check "the document on disk is untouched" cmp -s "$small" "$scratch/small.before"
dismiss_error
xdotool key ctrl+super+a
check "capture still works after a failed save" wait_for 10 editor_open
type_into_editor "the second body" "Second unsaved"
wait_for 10 error_open
kill -TERM "$app"
check "at a logout with an error box open the program ends by itself, asking nothing" \
    wait_for 8 bash -c "! kill -0 $app 2>/dev/null"
check "the failed save is reported on standard error" \
    grep -q "Jotwell: .*small.Jotwell" "$scratch/jotwell3.log"
recovered="$appdir/Recovered.Jotwell"
check "the notes that could not be saved are kept in the recovery file" \
    eval 'has_line "$recovered" "Title=Too big to save" && has_line "$recovered" "Title=Second unsaved"'
start_jotwell jotwell3b.log "$small"
recovery_question() { xdotool search --onlyvisible --name '^Notes recovered from the last session$' 2>/dev/null | head -1; }
check "the next start offers the recovered notes" wait_for 10 eval '[ -n "$(recovery_question)" ]'
focus "$(recovery_question)"
xdotool key Return
check "Yes adds them to the open document" wait_for 10 has_line "$small" "Title=Second unsaved"
check "both of them, listed" test "$(count_of "$small" Content)" = 2
check "and the recovery file goes" wait_for 5 eval '[ ! -e "$recovered" ]'
kill -TERM "$app"
wait_for 10 bash -c "! kill -0 $app 2>/dev/null"

# --- a signal while start-up shows a message ------------------------------------------------
( cd "$scratch/docs" && exec "$bin" missing.Jotwell ) >"$scratch/jotwell3c.log" 2>&1 &
app=$!
pids+=($app)
startup_warning() { xdotool search --onlyvisible --name '^Jotwell$' 2>/dev/null | head -1; }
wait_for 15 eval '[ -n "$(startup_warning)" ]'
kill -TERM "$app"
check "SIGTERM during a start-up message ends the program" \
    wait_for 8 bash -c "! kill -0 $app 2>/dev/null"

# --- a logout while a note is being typed ------------------------------------------------------
typing="$scratch/docs/typing.Jotwell"
printf '[Options]\r\nInitials=Ty\r\n\r\n' > "$typing"
start_jotwell jotwell7.log "$typing"
xdotool key ctrl+super+a
wait_for 10 editor_open
focus "$(editor_window)"
xdotool type --delay 15 "typed before the logout"
keys_taken "$(editor_window)"
kill -TERM "$app"
check "SIGTERM with the editor open ends the program" \
    wait_for 5 bash -c "! kill -0 $app 2>/dev/null"
check "the note being typed is stored" has_line "$typing" "NoteLine0=typed before the logout"
check "and listed" test "$(count_of "$typing" Content)" = 1

# --- the viewer's commands on a document opened from the tray --------------------------------
two="$scratch/docs/two.Jotwell"
printf '[Options]\r\nTagViewer=0\r\nViewerTop=100\r\nViewerLeft=100\r\nViewerWidth=900\r\nViewerHeight=600\r\n\r\n[Content]\r\nCount=2\r\n1={A}\r\n2={B}\r\n\r\n[{A}]\r\nTitle=first\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n[{B}]\r\nTitle=second\r\nNoteCount=1\r\nNoteLine0=b\r\n\r\n' > "$two"
start_jotwell jotwell4.log
xdotool mousemove --window "$(tray_window)" 10 10 click 3
wait_for 5 eval 'menu_window >/dev/null'
xdotool key o   # "&Open"
open_dialog() { xdotool search --onlyvisible --name '^Open Jotwell Document$' 2>/dev/null | head -1; }
check "the tray's Open shows the file dialog" wait_for 10 eval '[ -n "$(open_dialog)" ]'
focus "$(open_dialog)"
xdotool type --delay 10 "$two"
xdotool key Return
two_viewer() { xdotool search --onlyvisible --name '^two.Jotwell - Jotwell$' 2>/dev/null | head -1; }
check "the document chosen there is opened" wait_for 10 has_line "$cfg" "1=$two"
xdotool mousemove --window "$(tray_window)" 10 10 click 1
check "the viewer shows it" wait_for 10 eval '[ -n "$(two_viewer)" ]'
focus "$(two_viewer)"
# The first rows of the viewer's list, from the top-left corner of the window's inside.
first_row=(66 195)
second_row=(66 215)
xdotool mousemove --window "$(two_viewer)" "${first_row[@]}" click --repeat 2 --delay 80 1
note_editor() { xdotool search --onlyvisible --name '^Jotwell Note Editor$' 2>/dev/null | head -1; }
check "a double click edits the note" wait_for 10 eval '[ -n "$(note_editor)" ]'
check "the editor opens over the viewer" near "$(centre_of "$(note_editor)")" "$(centre_of "$(two_viewer)")"
focus "$(note_editor)"
xdotool key shift+Tab ctrl+a
xdotool type --delay 15 "first edited"
xdotool key ctrl+Return
check "the edited title is stored" wait_for 10 has_line "$two" "Title=first edited"
wait_for 5 eval '[ -z "$(note_editor)" ]'
focus "$(two_viewer)"
xdotool mousemove --window "$(two_viewer)" "${second_row[@]}" click 1
xdotool key Delete
ask_window() { xdotool search --onlyvisible --name '^Question$' 2>/dev/null | head -1; }
check "Delete asks first" wait_for 10 eval '[ -n "$(ask_window)" ]'
focus "$(ask_window)"
xdotool key alt+y   # Yes
check "the deleted note leaves the file" wait_for 10 bash -c "! grep -q 'Title=second' '$two'"
check "and the Content list" test "$(count_of "$two" Content)" = 1
# The update-definition export from the viewer: the selected note's block in the file, the
# target kept in the document on OK.
udf="$scratch/out.corvaneUDF"
focus "$(two_viewer)"
xdotool mousemove --window "$(two_viewer)" "${first_row[@]}" click 1
xdotool key ctrl+shift+u
udf_dialog() { xdotool search --onlyvisible --name '^UDF Export$' 2>/dev/null | head -1; }
check "Ctrl+Shift+U opens the UDF export" wait_for 10 eval '[ -n "$(udf_dialog)" ]'
focus "$(udf_dialog)"
xdotool type --delay 10 "$udf"
xdotool key ctrl+s
check "Ctrl+S exports and offers the folder" wait_for 10 eval '[ -n "$(ask_window)" ]'
focus "$(ask_window)"
xdotool key Escape   # No
check "the file holds the selected note" has_line "$udf" "4=first edited"
check "and its empty message list" bash -c "tr -d '\r' < '$udf' | tail -3 | grep -qx 'Count=0'"
wait_for 5 eval '[ -z "$(ask_window)" ]'
focus "$(udf_dialog)"
xdotool key alt+o
check "OK keeps the target in the document" wait_for 10 has_line "$two" "UDFFilename=$udf"
# Help and about from the viewer: the help pages beside the program, maximised; the about
# dialog (its update check fails quietly without a network).
wait_for 5 eval '[ -z "$(udf_dialog)" ]'
focus "$(two_viewer)"
xdotool key F1
help_window() { xdotool search --onlyvisible --name '^Jotwell Help$' 2>/dev/null | head -1; }
check "F1 shows the help pages" wait_for 10 eval '[ -n "$(help_window)" ]'
screen_width=$(xdotool getdisplaygeometry | cut -d' ' -f1)
check "the help window is maximised" \
    wait_for 5 eval '[ "$(xdotool getwindowgeometry --shell "$(help_window)" | awk -F= "/WIDTH/{print \$2}")" -ge $((screen_width - 20)) ]'
focus "$(help_window)"
xdotool key alt+c
check "Alt+C closes it" wait_for 5 eval '[ -z "$(help_window)" ]'
focus "$(two_viewer)"
xdotool key ctrl+F1
about_window() { xdotool search --onlyvisible --name '^About Jotwell ' 2>/dev/null | head -1; }
check "Ctrl+F1 shows the about dialog" wait_for 10 eval '[ -n "$(about_window)" ]'
for _ in 1 2 3; do
    [ -z "$(about_window)" ] && break
    focus "$(about_window)"
    xdotool key Escape
    wait_for 2 eval '[ -z "$(about_window)" ]'
done
check "Escape closes it" wait_for 5 eval '[ -z "$(about_window)" ]'
check "the program goes on" running "$app"
kill -TERM "$app"
check "the program ends" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
check "the file keeps the edit" has_line "$two" "Title=first edited"

# --- note forms on the desktop, and back at the next start ----------------------------------
forms="$scratch/docs/forms.Jotwell"
printf '[Options]\r\nTagViewer=0\r\nViewerTop=100\r\nViewerLeft=100\r\nViewerWidth=900\r\nViewerHeight=600\r\n\r\n[Content]\r\nCount=2\r\n1={A}\r\n2={B}\r\n\r\n[{A}]\r\nTitle=pinned one\r\nNoteCount=1\r\nNoteLine0=first\r\nBack=clYellow\r\n\r\n[{B}]\r\nTitle=pinned two\r\nNoteCount=1\r\nNoteLine0=second\r\nFore=clWhite\r\nBack=clNavy\r\n\r\n' > "$forms"
start_jotwell jotwell5.log "$forms"
form_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
place_of() { # window: "x y" of its top-left corner on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}'
}
states_of() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
both_forms() { [ -n "$(form_window 'pinned one')" ] && [ -n "$(form_window 'pinned two')" ]; }
out_of_task_bar() { states_of "$1" | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
on_top() { states_of "$1" | grep -q _NET_WM_STATE_ABOVE; }
forms_viewer() { xdotool search --onlyvisible --name '^forms.Jotwell - Jotwell$' 2>/dev/null | head -1; }
xdotool mousemove --window "$(tray_window)" 10 10 click 1
wait_for 10 eval '[ -n "$(forms_viewer)" ]'
for row in first_row second_row; do
    focus "$(forms_viewer)"
    eval "at=(\"\${${row}[@]}\")"
    xdotool mousemove --window "$(forms_viewer)" "${at[@]}" click 1
    xdotool key ctrl+shift+v
done
check "the viewer's Note Form command opens note forms" wait_for 10 both_forms
balloon_shown() { # a window of ours straight on the root, mapped, of a balloon's size
    local w
    for w in $(xwininfo -root -children | awk '/"jotwell" "Jotwell"/{print $1}'); do
        eval "$(xwininfo -id "$w" | awk -F': *' '/Map State/{print "map=" $2} /^ *Width/{print "wd=" $2} /^ *Height/{print "ht=" $2}')"
        [ "$map" = IsViewable ] && [ "$wd" -gt 100 ] && [ "$ht" -gt 30 ] && [ "$ht" -lt 200 ] && return 0
    done
    return 1
}
wait_for 10 eval '! balloon_shown' # the backup's notice at the start has gone
focus "$(forms_viewer)"
xdotool key ctrl+s
check "Save shows its notice in a balloon by the tray" wait_for 5 balloon_shown
one=$(form_window 'pinned one')
two=$(form_window 'pinned two')
check "note forms stay out of the task bar" eval 'out_of_task_bar "$one" && out_of_task_bar "$two"'
focus "$one"
read -r x y <<< "$(place_of "$one")"
xdotool mousemove $((x + 60)) $((y + 10)) mousedown 1
xdotool mousemove $((x + 90)) $((y + 30))
xdotool mousemove $((x + 160)) $((y - 90))
check "dragging by the caption strip moves the form" \
    wait_for 5 eval '[ "$(place_of "$one")" = "$((x + 100)) $((y - 100))" ]'
xdotool mouseup 1
check "the end of the drag stores the place at once" \
    wait_for 5 bash -c "tr -d '\r' < '$forms' | grep -A2 -x '\[Form_{A}\]' | grep -qx 'Top=$((y - 100))' &&
             tr -d '\r' < '$forms' | grep -A2 -x '\[Form_{A}\]' | grep -qx 'Left=$((x + 100))'"
focus "$two"
xdotool key F8
check "F8 keeps a note form above all windows" wait_for 5 on_top "$two"
one_at=$(place_of "$one")
two_at=$(place_of "$two")
kill -TERM "$app"
check "the program ends with its note forms open" wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
check "the document lists both note forms" test "$(count_of "$forms" NoteForms)" = 2
"$bin" "$forms" >"$scratch/jotwell6.log" 2>&1 &
app=$!
pids+=($app)
check "the next start shows both note forms again" wait_for 15 both_forms
one=$(form_window 'pinned one')
two=$(form_window 'pinned two')
check "the dragged form is back at its place" wait_for 5 eval '[ "$(place_of "$one")" = "$one_at" ]'
check "the other form is back at its place" wait_for 5 eval '[ "$(place_of "$two")" = "$two_at" ]'
check "the form kept on top is on top again" wait_for 5 on_top "$two"
check "the other one is an ordinary window" eval '[ -n "$one" ] && ! on_top "$one"'
check "neither is in the task bar" eval 'out_of_task_bar "$one" && out_of_task_bar "$two"'
kill -TERM "$app"
wait_for 10 bash -c "! kill -0 $app 2>/dev/null"

echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
