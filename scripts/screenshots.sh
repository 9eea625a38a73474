#!/usr/bin/env bash
# Takes a screenshot of each window of the gallery under Xvfb with a window manager:
#   scripts/screenshots.sh OUTDIR [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:?output folder}"; shift
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(warning ask input tags keywords selector tageditor)
mkdir -p "$out"
display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 ${JOTWELL_SCREEN:-1280x1024}x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
for name in "${names[@]}"; do
    "${JOTWELL_BUILD_DIR:-build}/tests/jotwell_gallery" "$name" ${JOTWELL_GALLERY_DOCUMENT:-} &
    app=$!
    sleep 1.5
    import -window root "$out/$name.png"
    kill "$app"
    wait "$app" 2>/dev/null || true
done
echo "screenshots in $out"
