#!/usr/bin/env bash
# Installs what Jotwell needs, builds it and starts it. Arguments go to Jotwell.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The program alone: the tests and benchmarks are test.sh's to build.
bash scripts/build.sh -DJOTWELL_TESTS=OFF -DJOTWELL_BENCHMARKS=OFF
exec "${JOTWELL_BUILD_DIR:-build}/src/jotwell" "$@"
