# Shared by the end-to-end scripts: a scratch home, the checks and waits, and an X session
# (Xvfb, openbox, trayer) started by start_session and stopped with the script.
# shellcheck shell=bash
scratch="$(mktemp -d -t jotwell-e2e.XXXXXX)"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    done
    [ -n "${KEEP_SCRATCH:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$scratch/home" "$scratch/data" "$scratch/runtime" "$scratch/docs"
chmod 700 "$scratch" "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_SESSION_TYPE
export QT_QPA_PLATFORM=xcb
appdir="$XDG_DATA_HOME/Jotwell"
doc="$appdir/Jotwell.Jotwell"
cfg="$appdir/Jotwell.cfg"

passed=0
failed=0
check() { # name, command...
    local name="$1"; shift
    if "$@"; then passed=$((passed + 1)); echo "PASS   : $name"
    else failed=$((failed + 1)); echo "FAIL!  : $name"; fi
}
wait_for() { # seconds, command...
    local limit=$(( $1 * 10 )); shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}
# Activates a window and waits until the window manager says it has the keyboard: what is
# typed next goes to it.
focus() { # window
    local target="$1"
    [ -n "$target" ] || return 1
    xdotool windowactivate --sync "$target" >/dev/null 2>&1
    wait_for 5 eval '[ "$(xdotool getactivewindow 2>/dev/null)" = "$target" ]'
}
# Waits until a window has taken the keys sent to it: Qt stamps each key it handles as the
# window's last user time (on the window that _NET_WM_USER_TIME_WINDOW names, where the
# window manager supports one), so the stamp stops moving once the last key is through.
user_time() { # window
    local w="$1" other
    other=$(xprop -id "$w" _NET_WM_USER_TIME_WINDOW 2>/dev/null | awk '/window id/{print $NF}')
    xprop -id "${other:-$w}" _NET_WM_USER_TIME 2>/dev/null | awk '{print $NF}'
}
keys_taken() { # window
    local w="$1" last now
    last=$(user_time "$w")
    for _ in $(seq 50); do
        sleep 0.1
        now=$(user_time "$w")
        [ -n "$now" ] && [ "$now" = "$last" ] && return 0
        last=$now
    done
    return 1
}
centre_of() { # window: "x y" of its middle on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print int(x + w / 2), int(y + h / 2)}'
}
near() { # "x y" "x y" [distance]: the two points at most distance (40) apart on each axis
    local ax ay bx by
    read -r ax ay <<<"$1"; read -r bx by <<<"$2"
    [ $(( ax > bx ? ax - bx : bx - ax )) -le "${3:-40}" ] &&
        [ $(( ay > by ? ay - by : by - ay )) -le "${3:-40}" ]
}
has_line() { grep -qxF -- "$2" <(tr -d '\r' < "$1" 2>/dev/null); }
count_of() { # file section: the Count of a numbered list
    awk -v s="[$2]" 'BEGIN{RS="\r?\n"} $0==s{f=1;next} /^\[/{f=0} f&&/^Count=/{sub("Count=","");print;exit}' "$1"
}
tray_window() { # [pid]: the tray icon (of that process)
    local w g windows
    if [ -n "${1:-}" ]; then windows=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null)
    else windows=$(xdotool search --onlyvisible --classname jotwell 2>/dev/null); fi
    for w in $windows; do
        g=$(xdotool getwindowgeometry --shell "$w" | awk -F= '/WIDTH|HEIGHT/{print $2}' | xargs)
        set -- $g
        if [ "${1:-99}" -le 32 ] && [ "${2:-99}" -le 32 ]; then echo "$w"; return 0; fi
    done
    return 1
}
# The first start's warning that the default document was not there (it is made now).
first_start_warning() { xdotool search --onlyvisible --name '^Jotwell$' 2>/dev/null | head -1; }
dismiss_first_start_warning() {
    wait_for 10 eval '[ -n "$(first_start_warning)" ]' || return 1
    focus "$(first_start_warning)"
    xdotool key Escape
    wait_for 5 eval '[ -z "$(first_start_warning)" ]'
}
editor_window() { xdotool search --onlyvisible --name 'Jotwell :: Add Note' 2>/dev/null | head -1; }
editor_open() { [ -n "$(editor_window)" ]; }
editor_closed() { [ -z "$(editor_window)" ]; }
type_into_editor() { # body [title]: typed into the body (the caret starts there) and, with
                    # Shift+Tab, over the title; then Ctrl+Enter, the editor's OK
    focus "$(editor_window)"
    [ -n "$1" ] && xdotool type --delay 15 "$1"
    if [ -n "${2:-}" ]; then
        xdotool key shift+Tab ctrl+a
        xdotool type --delay 15 "$2"
    fi
    xdotool key ctrl+Return
}
running() { kill -0 "$1" 2>/dev/null; }
start_jotwell() { # log, arguments...: starts the program and waits for its tray icon; the
                  # process id is in $app
    local log="$1"; shift
    "$bin" "$@" >"$scratch/$log" 2>&1 &
    app=$!
    pids+=($app)
    wait_for 30 eval 'tray_window >/dev/null'
}

# --- the session -----------------------------------------------------------------------
start_session() { # WIDTHxHEIGHT [no-tray | bare (no window manager either)]
    exec 5<> "$scratch/displayfd"
    Xvfb -displayfd 5 -screen 0 "${1:-1280x1024}x24" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$scratch/displayfd" || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -1 "$scratch/displayfd")"
    case "${2:-}" in
    no-tray) start_wm || exit 1 ;;
    bare) ;;
    *) start_desktop || exit 1 ;;
    esac
}
# A session bus of the test's own (no service is started on demand), in $DBUS_SESSION_BUS_ADDRESS.
start_bus() {
    cat > "$scratch/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    dbus-daemon --config-file="$scratch/bus.conf" --nofork --print-address=7 \
        7>"$scratch/bus.address" >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$scratch/bus.address" || { echo "dbus-daemon did not start"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$scratch/bus.address")"
}
# The window manager and the tray's panel on $DISPLAY, each started again once when it has
# not come up within seconds (a busy machine).
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
panel_ready() { xwininfo -root -children 2>/dev/null | grep -q '"trayer"'; }
start_wm() {
    local try
    for try in 1 2; do
        openbox >/dev/null 2>&1 &
        pids+=($!)
        wait_for 8 wm_ready && break
    done
    wm_ready || { echo "openbox did not start on $DISPLAY"; return 1; }
}
start_desktop() {
    local try
    start_wm || return 1
    for try in 1 2; do
        trayer --edge top --align right --widthtype request --height 24 --transparent false \
            --tint 0x333333 >/dev/null 2>&1 &
        pids+=($!)
        wait_for 8 panel_ready && break
    done
    panel_ready || { echo "trayer did not start on $DISPLAY"; return 1; }
}
