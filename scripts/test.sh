#!/usr/bin/env bash
# Installs what Jotwell needs, then checks it in four stages, each reported with its time:
#   format    clang-format finds nothing to change in src/ and tests/
#   release   the build as shipped, every test through CTest
#   sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, the unit and widget tests
#   fuzz      the libFuzzer programs, built with clang, each for $JOTWELL_FUZZ_SECONDS (60)
# JOTWELL_TEST_STAGES picks some of them ("release sanitize"). Tests run on the offscreen
# platform with HOME and every XDG folder in a fresh temporary folder, so they never touch the
# real user's files. A stage that fails does not stop the later ones; the run fails at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
setup_start=$SECONDS
bash scripts/setup.sh
setup_took=$((SECONDS - setup_start))

build="${JOTWELL_BUILD_DIR:-build}"
stages="${JOTWELL_TEST_STAGES:-format release sanitize fuzz}"
jobs="$(nproc)"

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

summary=("$(printf '%-18s passed  %4d s' setup "$setup_took")")
failed=0
passed=0
# step NAME COMMAND...: runs one step, times it and notes how it ended.
step() {
    local name="$1"; shift
    local start=$SECONDS status=0
    echo "==== $name"
    "$@" || status=$?
    local took=$((SECONDS - start))
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        summary+=("$(printf '%-18s passed  %4d s' "$name" "$took")")
    else
        failed=$((failed + 1))
        summary+=("$(printf '%-18s FAILED  %4d s (status %d)' "$name" "$took" "$status")")
    fi
    echo "==== $name: status $status after $took s"
    return "$status"
}
wanted() { [[ " $stages " == *" $1 "* ]]; }
# build_and_test BUILD_NAME BUILD_STEP TEST_NAME TEST_STEP: the tests only of what was built.
build_and_test() {
    if step "$1" "$2"; then
        step "$3" "$4" || true
    else
        summary+=("$(printf '%-18s skipped' "$3")")
    fi
}

check_format() {
    local files
    mapfile -t files < <(find src tests \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/data/*' | sort)
    clang-format --dry-run --Werror "${files[@]}" || {
        echo "Not formatted as .clang-format says: run clang-format -i on the files above"
        return 1
    }
    echo "${#files[@]} files formatted"
}

build_release() {
    bash scripts/build.sh -DJOTWELL_TESTS=ON -DJOTWELL_BENCHMARKS=ON
}

test_release() {
    ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$jobs"
}

# Any report fails the test; the leak report leaves out what libraries outside this project
# keep for the whole process (scripts/lsan-suppressions.txt says which and why).
sanitizer_env() {
    env ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0" \
        "$@"
}

build_sanitize() {
    cmake -S . -B "$build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DJOTWELL_SANITIZE=ON -DJOTWELL_TESTS=ON -DJOTWELL_BENCHMARKS=OFF &&
        cmake --build "$build-sanitize" --target jotwell_test_programs
}

test_sanitize() {
    sanitizer_env ctest --test-dir "$build-sanitize" --output-on-failure --no-tests=error \
        --parallel "$jobs" -L '^(unit|widget)$'
}

build_fuzz() {
    JOTWELL_SKIP_SETUP=1 JOTWELL_FUZZ_BUILD_ONLY=1 JOTWELL_FUZZ_BUILD_DIR="$build-fuzz" \
        bash fuzz/run-fuzz.sh
}

run_fuzz() {
    JOTWELL_SKIP_SETUP=1 JOTWELL_FUZZ_BUILD_DIR="$build-fuzz" \
        bash fuzz/run-fuzz.sh "${JOTWELL_FUZZ_SECONDS:-60}" all
}

if wanted format; then step "format" check_format || true; fi
if wanted release; then build_and_test "release build" build_release "release tests" test_release; fi
if wanted sanitize; then
    build_and_test "sanitize build" build_sanitize "sanitize tests" test_sanitize
fi
if wanted fuzz; then build_and_test "fuzz build" build_fuzz "fuzz run" run_fuzz; fi

echo
echo "==== stages on $jobs cores"
printf '%s\n' "${summary[@]}"
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
