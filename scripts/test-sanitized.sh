#!/usr/bin/env bash
# Installs what is missing, builds the tree with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into build/sanitize (or $KV_SANITIZE_BUILD_DIR), and runs every test
# there. Any report, a leak included, fails the test it shows in. Extra arguments go to ctest;
# options in ASAN_OPTIONS, LSAN_OPTIONS or UBSAN_OPTIONS add to (and override) those below.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_SANITIZE_BUILD_DIR:-$root/build/sanitize}

# clang builds the instrumented tree in about half gcc's time and finds the same faults.
bash "$root/scripts/install-deps.sh" sanitize
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKV_SANITIZE=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"

# ctest hands its environment down to every test program and to the processes those start.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
