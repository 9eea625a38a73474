#!/usr/bin/env bash
# Configures and builds Jotwell in build/ (or $JOTWELL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${JOTWELL_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${JOTWELL_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build"
