#!/usr/bin/env bash
# Installs what Jotwell needs, builds it and starts it. Arguments go to Jotwell.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec "${JOTWELL_BUILD_DIR:-build}/src/jotwell" "$@"
