#!/usr/bin/env bash
# The windows on a screen of the given size (Xvfb, openbox, trayer): every frame is wholly
# on the screen, and the viewer comes back maximised with its normal place kept.
#   run_e2e_screens.sh PATH/TO/jotwell WIDTHxHEIGHT
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
size="${2:?screen size, as 800x600}"
source "$(dirname "$0")/e2e_lib.sh"
start_session "$size"
screen_width=${size%x*}
screen_height=${size#*x}

frame_of() { # window: "x y width height" of its frame on the screen (the window and the
              # frame extents the window manager put on it)
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' '{print $2}' | tr -d ',')
    xwininfo -id "$1" 2>/dev/null |
        awk -v e="${extents:-0 0 0 0}" '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
             /^ *Width:/{w=$NF} /^ *Height:/{h=$NF}
             END{split(e, f, " "); print x - f[1], y - f[3], w + f[1] + f[2], h + f[3] + f[4]}'
}
on_screen() { # window: its whole frame shows
    local x y w h
    read -r x y w h <<< "$(frame_of "$1")"
    [ -n "$h" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] &&
        [ $((x + w)) -le "$screen_width" ] && [ $((y + h)) -le "$screen_height" ]
}
maximised() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
key_of() { tr -d '\r' < "$doc" | awk -F= -v k="$1" '$1==k{print $2; exit}'; }

# A document made on a larger screen: its viewer stands at the corner, bigger than this one.
doc="$scratch/docs/big.Jotwell"
printf '[Options]\r\nViewerTop=-40\r\nViewerLeft=0\r\nViewerWidth=1067\r\nViewerHeight=723\r\n\r\n[Content]\r\nCount=1\r\n1={A}\r\n\r\n[{A}]\r\nTitle=first\r\n\r\n' > "$doc"
start_jotwell jotwell.log "$doc"

viewer_window() { xdotool search --onlyvisible --name '^big.Jotwell - Jotwell$' 2>/dev/null | head -1; }
xdotool mousemove --window "$(tray_window)" 10 10 click 1
check "$size: a left click shows the viewer" wait_for 10 eval '[ -n "$(viewer_window)" ]'
viewer=$(viewer_window)
check "$size: the viewer's whole frame is on the screen" wait_for 5 on_screen "$viewer"

xdotool key ctrl+super+a
check "$size: the hot key opens the editor" wait_for 10 editor_open
check "$size: the editor's whole frame is on the screen" wait_for 5 eval 'on_screen "$(editor_window)"'
xdotool key Escape
wait_for 5 editor_closed

read -r _ _ normal_width _ <<< "$(xwininfo -id "$viewer" | awk '/^ *Width:/{print 0, 0, $NF, 0}')"
wmctrl -i -r "$viewer" -b add,maximized_vert,maximized_horz
check "$size: the viewer maximises" wait_for 5 maximised "$viewer"
focus "$viewer"
xdotool key ctrl+F4
check "$size: closing it keeps that it was maximised" wait_for 10 eval '[ "$(key_of ViewerMaximized)" = 1 ]'
check "$size: and its normal width, not the maximised one" test "$(key_of ViewerWidth)" = "$normal_width"
xdotool mousemove --window "$(tray_window)" 10 10 click 1
check "$size: shown again, it is maximised again" wait_for 10 eval '[ -n "$(viewer_window)" ] && maximised "$(viewer_window)"'
viewer=$(viewer_window)
wmctrl -i -r "$viewer" -b remove,maximized_vert,maximized_horz
check "$size: restored, it has its normal width" \
    wait_for 5 eval '[ "$(xwininfo -id "$viewer" | awk "/^ *Width:/{print \$NF}")" = "$normal_width" ]'
check "$size: with its whole frame on the screen" wait_for 5 on_screen "$viewer"

kill -TERM "$app"
wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
echo "e2e screens $size: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
