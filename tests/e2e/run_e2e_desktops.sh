#!/usr/bin/env bash
# Today's desktops, under Xvfb with a session bus of the test's own: the notification area as
# a StatusNotifierItem (a fake panel and notification server, tests/e2e/fake_panel.py),
# global keys and the colour scheme through the desktop portal, the hand-over from a start
# without a display, and the X11 key grab across changes of the keyboard map.
#   run_e2e_desktops.sh PATH/TO/jotwell
set -u
bin="$(readlink -f "${1:?path to jotwell}")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/e2e_lib.sh"
start_session 1280x1024 no-tray
start_bus

panel_log="$scratch/panel.log"
panel=
start_panel() { # fake_panel options...
    : > "$panel_log"
    /usr/bin/python3 "$here/fake_panel.py" "$panel_log" "$@" >>"$scratch/panel.out" 2>&1 &
    panel=$!
    pids+=($panel)
    wait_for 10 grep -q '"call": "ready"' "$panel_log"
}
stop_panel() { kill "$panel"; wait "$panel" 2>/dev/null; }
registrations() { grep -c '"call": "RegisterStatusNotifierItem"' "$panel_log"; }
notices() { # text: how many notices with that text in summary or body
    grep '"call": "Notify"' "$panel_log" | grep -cF -- "$1"
}
item() { # the bus name of the item registered last
    grep '"call": "RegisterStatusNotifierItem"' "$panel_log" | tail -1 |
        /usr/bin/python3 -c 'import json,sys; e=json.loads(sys.stdin.read()); print(e["service"], e["path"])'
}
panel_call() { /usr/bin/python3 "${PANEL_CALL:-$here/panel_call.py}" $(item) "$@"; }
viewer_window() { xdotool search --onlyvisible --name '^Jotwell.Jotwell - Jotwell$' 2>/dev/null | head -1; }
viewer_open() { [ -n "$(viewer_window)" ]; }
hide_viewer() { focus "$(viewer_window)" && xdotool key ctrl+F4 && wait_for 5 eval '! viewer_open'; }
close_editor() { focus "$(editor_window)" && xdotool key Escape && wait_for 5 editor_closed; }

# --- no display: a start that would serve says so, and does not abort ----------------------
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --add-note \
    >"$scratch/nodisplay.out" 2>&1
status=$?
check "without a display and with no Jotwell running, --add-note ends with status 1" \
    test "$status" = 1
check "... and says there is no display" grep -q "no display" "$scratch/nodisplay.out"

# --- no notification area yet: notices go to the notification service ---------------------
start_panel --no-watcher
"$bin" >"$scratch/jotwell.log" 2>&1 &
app=$!
pids+=($app)
dismiss_first_start_warning
check "without a notification area the viewer stands in for the icon" wait_for 10 viewer_open
check "the first start's notice goes straight to the notification service" \
    wait_for 10 eval '[ "$(notices "Jotwell runs in the notification area")" = 1 ]'

# --- the panel comes up after Jotwell ------------------------------------------------------
stop_panel
start_panel
check "a panel that starts later gets the icon within 2 s" \
    wait_for 2 eval '[ "$(registrations)" -ge 1 ]'
hide_viewer

# --- clicks and the menu answer at once -------------------------------------------------------
check "a middle click (SecondaryActivate) answers within 1 s" panel_call secondary-activate
check "... and opens the editor" wait_for 10 editor_open
check "a left click answers while the editor is open" panel_call activate
close_editor
check "... and the viewer shows once the editor is closed" wait_for 10 viewer_open
hide_viewer
check "the menu lists the commands" eval 'panel_call menu-labels | grep -qx "Add"'
check "the menu's Add answers within 1 s" panel_call click Add
check "... and opens the editor" wait_for 10 editor_open
type_into_editor "a note from the panel's menu" "From the menu"
check "... whose note is stored" wait_for 10 has_line "$doc" "NoteLine0=a note from the panel's menu"

# --- a notice while the icon shows is sent once ---------------------------------------------
wait_for 5 editor_closed
rm -f "$doc"
panel_call click Add
wait_for 10 editor_open
type_into_editor "after the document went" "Again"
check "a notice beside the icon reaches the notification service once" \
    wait_for 10 eval '[ "$(notices "was deleted or moved by another program")" = 1 ]'

# --- the panel restarts --------------------------------------------------------------------
stop_panel
start_panel
check "a restarted panel gets the icon again within 2 s" \
    wait_for 2 eval '[ "$(registrations)" -ge 1 ]'

# --- a start without a display hands over to the running one ---------------------------------
wait_for 5 editor_closed
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --add-note \
    >"$scratch/handover.out" 2>&1
status=$?
check "--add-note without a display hands over (status 0)" test "$status" = 0
check "... and the running Jotwell opens the editor" wait_for 10 editor_open
close_editor

# --- global keys through the desktop portal --------------------------------------------------
# The real xdg-desktop-portal on the test's bus, with a fake desktop's backend. A Wayland
# session's Jotwell (on XWayland, here Xvfb) binds its keys there.
kill "$app"
check "Jotwell ends on SIGTERM" wait_for 10 eval '! running "$app"'
mkdir -p "$scratch/portals"
printf '[portal]\nDBusName=org.freedesktop.impl.portal.desktop.fake\nInterfaces=%s;%s;\nUseIn=fake\n' \
    org.freedesktop.impl.portal.GlobalShortcuts org.freedesktop.impl.portal.Settings \
    > "$scratch/portals/fake.portal"
backend_log="$scratch/backend.log"
/usr/bin/python3 "$here/fake_portal_backend.py" "$backend_log" >"$scratch/backend.out" 2>&1 &
pids+=($!)
wait_for 10 grep -q '"call": "ready"' "$backend_log"
XDG_DESKTOP_PORTAL_DIR="$scratch/portals" XDG_CURRENT_DESKTOP=fake \
    /usr/libexec/xdg-desktop-portal -r >"$scratch/portal.log" 2>&1 &
pids+=($!)
portal_up() {
    gdbus call --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop \
        --method org.freedesktop.DBus.Properties.Get org.freedesktop.portal.GlobalShortcuts \
        version >/dev/null 2>&1
}
check "the desktop portal offers global shortcuts" wait_for 10 portal_up
# The desktop prefers the light look: nothing else here says light (Qt's own palette, no
# GTK_THEME, no icon theme of the session's).
gdbus call --session --dest org.freedesktop.impl.portal.desktop.fake \
    --object-path /org/freedesktop/portal/desktop \
    --method org.example.FakeSettings.SetColorScheme 2 >/dev/null
# Whether a window is drawn light: the mean grey of its bottom left corner (the window's
# background, beside the buttons) in a screenshot, above half.
light_window() { # window
    local mean
    import -window "$1" "$scratch/look.png" 2>/dev/null || return 1
    mean=$(/usr/bin/convert "$scratch/look.png" -gravity southwest -crop 200x40+10+2 +repage \
        -colorspace Gray -format '%[fx:int(mean*100)]' info:- 2>/dev/null)
    [ "${mean:-0}" -ge 50 ]
}
XDG_SESSION_TYPE=wayland "$bin" >"$scratch/portal-jotwell.log" 2>&1 &
app=$!
pids+=($app)
bound() { grep '"call": "BindShortcuts"' "$backend_log" | tail -1; }
check "both commands are bound through the portal" wait_for 15 eval '[ -n "$(bound)" ]'
check "... with the preferred triggers" eval 'bound | grep -qF "\"CTRL+LOGO+a\"" &&
    bound | grep -qF "\"CTRL+SHIFT+LOGO+a\""'
check "... and what they do" eval 'bound | grep -qF "Add Note from Clipboard"'
press() {
    gdbus call --session --dest org.freedesktop.impl.portal.desktop.fake \
        --object-path /org/freedesktop/portal/desktop \
        --method org.example.FakeShortcuts.Press "$1" >/dev/null
}
press jotwell-111005
check "the portal's Activated for Add Note opens the editor" wait_for 10 editor_open
check "... in the light look the desktop portal's colour scheme prefers" \
    wait_for 5 light_window "$(editor_window)"
close_editor
printf 'taken while another program had the focus' | xclip -selection clipboard -i 2>/dev/null
press jotwell-111006
check "the portal's Activated for Add from Clipboard opens the editor" wait_for 10 editor_open
type_into_editor ""
check "... with the clipboard's text as the note" \
    wait_for 10 has_line "$doc" "NoteLine0=taken while another program had the focus"
grep -q "could not be registered" "$scratch/portal-jotwell.log"
check "nothing says the keys could not be registered" test $? = 1

# A user who refuses the binding hears which commands to bind instead.
gdbus call --session --dest org.freedesktop.impl.portal.desktop.fake \
    --object-path /org/freedesktop/portal/desktop \
    --method org.example.FakeShortcuts.Refuse true >/dev/null
kill "$app"
wait_for 10 eval '! running "$app"'
XDG_SESSION_TYPE=wayland "$bin" >"$scratch/refused-jotwell.log" 2>&1 &
app=$!
pids+=($app)
check "a refused binding is reported with the commands to bind instead" wait_for 15 \
    grep -q "Ctrl+Super+A (jotwell --add-note) and Ctrl+Shift+Super+A (jotwell --add-from-clipboard) could not be registered" \
    "$scratch/refused-jotwell.log"

# --- an XEmbed tray that comes up after Jotwell ----------------------------------------------
kill "$app"
wait_for 10 eval '! running "$app"'
stop_panel
"$bin" >"$scratch/xembed.log" 2>&1 &
app=$!
pids+=($app)
check "with no tray at all the viewer stands in" wait_for 15 viewer_open
trayer --edge top --align right --widthtype request --height 24 --transparent false \
    --tint 0x333333 >/dev/null 2>&1 &
pids+=($!)
check "an XEmbed tray that starts later gets the icon" wait_for 10 eval 'tray_window "$app" >/dev/null'

# --- the X11 key grab follows the keyboard map ----------------------------------------------
# Every key code that makes the hot key's letter is grabbed, with the NumLock modifier the
# modifier map names, and grabbed again when the map changes (a layout, xmodmap).
press_hot_key() { # keys: pressed until the editor opens, at most 10 times (the grab follows a
                  # change of the map a moment later)
    local i
    for i in $(seq 10); do
        xdotool key "$1"
        wait_for 1 editor_open && return 0
    done
    return 1
}
kill "$app"
wait_for 10 eval '! running "$app"'
xmodmap -e "keycode 200 = a A"
start_jotwell x11keys.log
check "the hot key's letter on a second key code is heard there too" press_hot_key ctrl+super+200
close_editor
xmodmap -e "clear mod2" -e "add mod3 = Num_Lock"
xdotool key Num_Lock
check "with NumLock on, and moved to another modifier, the hot key is heard" \
    press_hot_key ctrl+super+a
close_editor
xdotool key Num_Lock
xmodmap -e "keycode 38 = b B" -e "keycode 200 = NoSymbol" -e "keycode 201 = a A"
check "the hot key's letter moved to another key code is heard there" press_hot_key ctrl+super+a
close_editor

echo "e2e desktops: $passed passed, $failed failed"
[ "$failed" = 0 ]
