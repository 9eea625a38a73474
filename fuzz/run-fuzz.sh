#!/usr/bin/env bash
# Builds the fuzzers with clang and runs one: run-fuzz.sh [SECONDS] [FUZZER]
# New inputs go to a scratch corpus; the committed seeds (fuzz/corpus_*) stay as they are.
# Fuzzers: fuzz_ini_load (the INI loader), fuzz_htmltotext (flattening web pages),
# fuzz_exeversion (the executable version reader).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
fuzzer="${2:-fuzz_ini_load}"
if [ "${JOTWELL_SKIP_SETUP:-0}" != 1 ]; then
    bash scripts/setup.sh
    sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q clang libclang-rt-14-dev
fi
CC=clang CXX=clang++ JOTWELL_BUILD_DIR=build-fuzz bash scripts/build.sh \
    -DJOTWELL_FUZZ=ON -DJOTWELL_TESTS=OFF -DJOTWELL_BENCHMARKS=OFF
work="$(mktemp -d -t jotwell-fuzz.XXXXXX)"
case "$fuzzer" in
    fuzz_htmltotext) seeds=fuzz/corpus_html ;;
    fuzz_exeversion) seeds=tests/data/pe ;;
    *) seeds=fuzz/corpus_ini ;;
esac
cp "$seeds"/* "$work/"
build-fuzz/fuzz/"$fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$work"
echo "corpus kept in $work"
