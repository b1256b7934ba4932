#!/usr/bin/env bash
# Builds every program and test again with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer into build-asan/ (or $MORVEL_ASAN_BUILD_DIR)
# and runs all the tests, the window's offscreen; any finding fails the run.
# With clang, which scripts/install-deps.sh installs, the fuzz targets run
# under libFuzzer. Run scripts/install-deps.sh first on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MORVEL_ASAN_BUILD_DIR:-build-asan}
jobs=${MORVEL_JOBS:-$(nproc)}
# The compiler counts only when the build folder is first configured.
if [ ! -f "$build/CMakeCache.txt" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_SANITIZE=ON -DMORVEL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# Children (the stand-in packer, the tests' helpers) inherit these.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
