#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop sees of it: the program,
# the launcher (valid, with its two actions), the icon in both sizes, the document type and
# the help pages; that the desktop's tools take the type to Jotwell; and that the Debian
# package made by CPack holds the same files.   check_install.sh BUILD_DIR
set -u
build="$(readlink -f "${1:?build folder}")"
scratch="$(mktemp -d -t jotwell-install.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
passed=0
failed=0
check() {
    local name="$1"; shift
    if "$@"; then passed=$((passed + 1)); echo "PASS   : $name"
    else failed=$((failed + 1)); echo "FAIL!  : $name"; fi
}
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"
check "the program is installed" test -x "$prefix/bin/jotwell"
check "the help pages are installed" test -f "$share/jotwell/Help/index.html" -a -f "$share/jotwell/Help/images/viewer.png"
desktop="$share/applications/jotwell.desktop"
check "the launcher is a valid desktop entry" desktop-file-validate "$desktop"
check "it has the two actions" grep -qx 'Actions=add-note;add-from-clipboard;' "$desktop"
check "Add Note runs the --add-note verb" grep -qx 'Exec=jotwell --add-note' "$desktop"
check "Add Note from Clipboard runs its verb" grep -qx 'Exec=jotwell --add-from-clipboard' "$desktop"
check "the icon is there as a scalable picture" test -f "$share/icons/hicolor/scalable/apps/jotwell.svg"
check "and 48 pixels square" test "$(size_of "$share/icons/hicolor/48x48/apps/jotwell.png")" = 48x48
check "the document type is described" grep -q 'pattern="\*.Jotwell"' "$share/mime/packages/jotwell.xml"
check "the manual page reads without a warning" \
    bash -c "test -z \"\$(LC_ALL=C MANWIDTH=80 man --warnings -l '$share/man/man1/jotwell.1.gz' 2>&1 >/dev/null)\""
check "it names the hot keys and the files" \
    bash -c "zcat '$share/man/man1/jotwell.1.gz' | grep -q 'Ctrl+Super+A' && zcat '$share/man/man1/jotwell.1.gz' | grep -q 'Jotwell.cfg'"
metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null | head -1)
check "the software-centre description is valid" appstreamcli validate --no-net "$metainfo"
check "it launches the desktop entry" grep -q '<launchable type="desktop-id">jotwell.desktop</launchable>' "$metainfo"
check "the copyright file and the change log are there" \
    test -f "$share/doc/jotwell/copyright" -a -f "$share/doc/jotwell/changelog.gz"

(cd "$prefix" && find . -type f | sed 's|^\./|./usr/|' | sort) > "$scratch/installed.txt"

# The desktop's own tools, on this prefix only.
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_DIRS="$share"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
update-mime-database "$share/mime" >/dev/null 2>&1
update-desktop-database "$share/applications" >/dev/null 2>&1
touch "$scratch/Notes.Jotwell"
check "a .Jotwell file is a Jotwell document" \
    test "$(XDG_UTILS_DEBUG_LEVEL=0 xdg-mime query filetype "$scratch/Notes.Jotwell")" = application/x-jotwell
check "Jotwell opens the document type" \
    test "$(xdg-mime query default application/x-jotwell)" = jotwell.desktop

# The package: the same files under /usr.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null 2>&1)
deb=$(ls "$scratch"/pkg/*.deb 2>/dev/null | head -1)
check "cpack makes a Debian package" test -n "$deb"
if [ -n "$deb" ]; then
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort > "$scratch/packaged.txt"
    check "the package holds the installed files" diff "$scratch/installed.txt" "$scratch/packaged.txt"
    check "it depends on the Qt libraries it links" bash -c "dpkg-deb -f '$deb' Depends | grep -q libqt6widgets6"
    lintian --no-tag-display-limit "$deb" > "$scratch/lintian.txt" 2>/dev/null
    check "lintian finds no error in it" bash -c "! grep '^E:' '$scratch/lintian.txt'"
    grep '^[EW]:' "$scratch/lintian.txt"
fi
echo "install: $passed passed, $failed failed"
