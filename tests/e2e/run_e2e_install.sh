#!/usr/bin/env bash
# The installed program as the desktop starts it: installed into a scratch prefix that is the
# desktop's data folder, a running Jotwell gets the launcher's "Add Note" action and a
# document opened through the launcher (as a file manager does, as a file:// address).
#   run_e2e_install.sh BUILD_DIR
set -u
build="$(readlink -f "${1:?build folder}")"
source "$(dirname "$0")/e2e_lib.sh"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
export PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share"
export XDG_CONFIG_HOME="$scratch/config"
update-mime-database "$prefix/share/mime" >/dev/null 2>&1
update-desktop-database "$prefix/share/applications" >/dev/null 2>&1
bin="$prefix/bin/jotwell"
desktop="$prefix/share/applications/jotwell.desktop"
start_session 1280x1024

start_jotwell jotwell.log
check "the installed program starts" running "$app"
check "its first start's warning closes" dismiss_first_start_warning
count() { pgrep -c -f "^$bin" 2>/dev/null || echo 0; }

/usr/bin/python3 - "$desktop" <<'PY'
import sys, gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
Gio.DesktopAppInfo.new_from_filename(sys.argv[1]).launch_action("add-note", None)
PY
check "the launcher's Add Note opens the editor of the running Jotwell" wait_for 15 editor_open
check "the second start handed over and ended" wait_for 10 eval '[ "$(count)" = 1 ]'
focus "$(editor_window)"
xdotool key Escape
wait_for 5 editor_closed

other="$scratch/docs/Other Notes.Jotwell"
printf '[Options]\r\nInitials=On\r\n\r\n' > "$other"
gio launch "$desktop" "$other" >/dev/null 2>&1
check "a document opened through the launcher opens in the running Jotwell" \
    wait_for 15 has_line "$cfg" "1=$other"
check "and only one Jotwell runs" wait_for 10 eval '[ "$(count)" = 1 ]'

kill -TERM "$app"
wait_for 10 bash -c "! kill -0 $app 2>/dev/null"
echo "e2e install: $passed passed, $failed failed"
