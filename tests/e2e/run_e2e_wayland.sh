#!/usr/bin/env bash
# A Wayland session: weston (its X11 back end inside Xvfb, so that xdotool drives its seat)
# with XWayland. Jotwell runs on XWayland by default, where note forms keep their places; run
# as a native Wayland client it stores no place the compositor did not confirm, fits its
# windows to the screen, and says once that forms cannot keep places there.
#   run_e2e_wayland.sh PATH/TO/jotwell
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/e2e_lib.sh"
unset QT_QPA_PLATFORM
start_session 1280x900 bare
start_bus

# --- the compositor ---------------------------------------------------------------------------
printf '[shell]\npanel-position=none\n' > "$scratch/weston.ini"
weston --backend=x11-backend.so --socket=jotwell-wayland --xwayland --debug --width=1024 \
    --height=800 --config="$scratch/weston.ini" >"$scratch/weston.log" 2>&1 &
pids+=($!)
wait_for 20 grep -q "xserver listening on display" "$scratch/weston.log" ||
    { echo "FAIL!  : weston did not start"; cat "$scratch/weston.log"; exit 1; }
export WAYLAND_DISPLAY=jotwell-wayland
wait_for 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
x_server="$DISPLAY"
xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$scratch/weston.log" | head -1)
# Where the compositor shows a Wayland window: "x1 y1 x2 y2" on its output.
view_box() { # title
    weston-debug scene-graph 2>/dev/null | grep -A1 -F "top-level window '$1' of" | tail -1 |
        sed -n 's/.*position: (\(-*[0-9]*\), \(-*[0-9]*\)) -> (\(-*[0-9]*\), \(-*[0-9]*\)).*/\1 \2 \3 \4/p'
}

# A document with one note form, stored at Left=600, Top=100.
mkdir -p "$appdir"
form_doc="$scratch/docs/forms.Jotwell"
printf '[Options]\r\nDoNotifier=0\r\n\r\n[Content]\r\nCount=1\r\n1={A}\r\n\r\n' > "$form_doc"
printf '[{A}]\r\nTitle=alpha\r\nNoteCount=1\r\nNoteLine0=first line\r\n\r\n' >> "$form_doc"
printf '[Form_{A}]\r\nTop=100\r\nLeft=600\r\n\r\n[NoteForms]\r\nCount=1\r\n1={A}\r\n\r\n' >> "$form_doc"
: > "$cfg"   # not a first start: no welcome notice
stored_place() { has_line "$form_doc" "Top=100" && has_line "$form_doc" "Left=600"; }

# --- XWayland by default ----------------------------------------------------------------------
DISPLAY="$xwayland" "$bin" "$form_doc" >"$scratch/xwayland.log" 2>&1 &
app=$!
pids+=($app)
form_on_x() { DISPLAY="$xwayland" xwininfo -root -tree 2>/dev/null | grep -F '"alpha": ("jotwell"'; }
check "on a Wayland session Jotwell runs as an X11 client of XWayland" wait_for 20 form_on_x
check "... and the note form opens at its stored place" \
    wait_for 10 eval 'form_on_x | grep -q "+600+100$"'
kill "$app"
wait_for 10 eval '! running "$app"'
check "... and ending leaves the stored place as it was" stored_place

# --- native Wayland ---------------------------------------------------------------------------
panel_log="$scratch/panel.log"
/usr/bin/python3 "$here/fake_panel.py" "$panel_log" >"$scratch/panel.out" 2>&1 &
pids+=($!)
wait_for 10 grep -q '"call": "ready"' "$panel_log"
QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose "$bin" "$form_doc" >"$scratch/wayland.log" 2>&1 &
app=$!
pids+=($app)
check "as a Wayland client the note form shows" wait_for 20 eval '[ -n "$(view_box alpha)" ]'
check "the user hears once that forms cannot keep their places there" \
    wait_for 10 eval '[ "$(grep -c "note forms cannot keep their places" "$panel_log")" = 1 ]'
read -r fx fy _ <<<"$(view_box alpha)"
# The compositor's output is its X11 window's inside, at the top left of the X server.
read -r ox oy <<<"$(DISPLAY="$x_server" xwininfo -root -tree | awk '/Weston Compositor/{print $NF; exit}' |
    tr '+' ' ')"
ox=${ox:-0}; oy=${oy:-0}
# At a hand's pace: the compositor takes the move over once the form has asked it to. The
# pointer comes in from outside the compositor's window, which then knows it is there.
DISPLAY="$x_server" xdotool mousemove 1270 890 sleep 0.2 mousemove $((ox + fx + 60)) $((oy + fy + 4)) sleep 0.2 mousedown 1 \
    sleep 0.3 mousemove $((ox + fx + 100)) $((oy + fy + 40)) sleep 0.2 \
    mousemove $((ox + fx + 260)) $((oy + fy + 154)) sleep 0.2 mouseup 1
DISPLAY="$x_server" import -window root "$scratch/drag.png" 2>/dev/null
moved() { [ "$(view_box alpha | cut -d' ' -f1-2)" != "$fx $fy" ]; }
check "dragging the strip moves the form (the compositor moves it)" wait_for 5 moved

env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --add-note >"$scratch/handover.out" 2>&1
check "--add-note without a display hands over to the Wayland Jotwell" test $? = 0
editor_box() { view_box ".Jotwell - Jotwell :: Add Note"; }
check "... which opens the editor" wait_for 10 eval '[ -n "$(editor_box)" ]'
read -r _ ey1 _ ey2 <<<"$(editor_box)"
check "the editor fits the 800-pixel screen" test "${ey2:-9999}" -le 800 -a "$((ey2 - ey1))" -le 800

# Only the program with the keyboard focus may read a Wayland clipboard: the text another
# program holds comes once the editor has the focus.
editor_gone() { [ -z "$(editor_box)" ]; }
DISPLAY="$x_server" xdotool key Escape
check "Escape closes the unchanged editor" wait_for 10 editor_gone
printf 'held by another Wayland program' | wl-copy 2>/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --add-from-clipboard >>"$scratch/handover.out" 2>&1
check "--add-from-clipboard opens the editor" wait_for 10 eval '[ -n "$(editor_box)" ]'
# A Wayland client hears of the selection before it gets the keyboard, so before this key.
DISPLAY="$x_server" xdotool key ctrl+Return
check "... and the note holds the other program's clipboard text" \
    wait_for 10 has_line "$form_doc" "NoteLine0=held by another Wayland program"

kill "$app"
check "Jotwell ends on SIGTERM" wait_for 10 eval '! running "$app"'
check "the drag stored no place the compositor did not confirm" stored_place

echo "e2e wayland: $passed passed, $failed failed"
[ "$failed" = 0 ]
