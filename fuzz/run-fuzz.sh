#!/usr/bin/env bash
# Builds the fuzzers with clang and runs them: run-fuzz.sh [SECONDS] [FUZZER...|all]
# Each named fuzzer runs SECONDS (600) in turn; "all" runs every one. New inputs go to a
# scratch corpus; the committed seeds (fuzz/corpus_*) stay as they are. A fuzzer that finds a
# crash, leak or hang stops, leaves the input that did it beside its corpus, and the run fails.
# Fuzzers: fuzz_ini_load (the INI loader), fuzz_htmltotext (flattening web pages),
# fuzz_exeversion (the executable version reader).
# JOTWELL_FUZZ_BUILD_DIR picks the build folder (build-fuzz); JOTWELL_FUZZ_BUILD_ONLY=1 only
# builds; JOTWELL_SKIP_SETUP=1 skips the package step.
set -euo pipefail
cd "$(dirname "$0")/.."
all=(fuzz_ini_load fuzz_htmltotext fuzz_exeversion)
seconds="${1:-600}"
shift || true
fuzzers=("$@")
[ ${#fuzzers[@]} -gt 0 ] || fuzzers=(fuzz_ini_load)
[ "${fuzzers[*]}" != all ] || fuzzers=("${all[@]}")
build="${JOTWELL_FUZZ_BUILD_DIR:-build-fuzz}"

bash scripts/setup.sh
# The fuzzers need the core library alone: no program, tests or benchmarks.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DJOTWELL_FUZZ=ON -DJOTWELL_TESTS=OFF -DJOTWELL_BENCHMARKS=OFF
cmake --build "$build" --target "${all[@]}"
[ "${JOTWELL_FUZZ_BUILD_ONLY:-0}" != 1 ] || exit 0

failed=0
for fuzzer in "${fuzzers[@]}"; do
    case "$fuzzer" in
        fuzz_htmltotext) seeds=fuzz/corpus_html ;;
        fuzz_exeversion) seeds=tests/data/pe ;;
        fuzz_ini_load) seeds=fuzz/corpus_ini ;;
        *) echo "no fuzzer $fuzzer (${all[*]})" >&2; exit 2 ;;
    esac
    work="$(mktemp -d -t "jotwell-$fuzzer.XXXXXX")"
    mkdir "$work/corpus"
    cp "$seeds"/* "$work/corpus/"
    echo "== $fuzzer for $seconds s"
    if "$build/fuzz/$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=60 \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus"; then
        echo "== $fuzzer: no fault found; corpus kept in $work/corpus"
    else
        failed=1
        echo "== $fuzzer FAILED: the input that did it is in $work (crash-*, leak-*, timeout-*)"
    fi
done
exit "$failed"
