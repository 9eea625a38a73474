#!/usr/bin/env bash
# Installs what Jotwell needs, builds it and runs every test through CTest. Unit and widget
# tests run on the offscreen platform with HOME and every XDG folder in a fresh temporary
# folder, so they never touch the real user's files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DJOTWELL_TESTS=ON -DJOTWELL_BENCHMARKS=ON

scratch="$(mktemp -d -t jotwell-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
chmod 700 "$scratch"
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/state" \
    "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/runtime"
unset XDG_CONFIG_DIRS XDG_DATA_DIRS DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XDG_SESSION_TYPE
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "${JOTWELL_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
