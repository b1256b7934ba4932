#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first as
# the program ships (build/), then every program and test sanitized
# (build-asan/, scripts/test-sanitized.sh), then the Windows build under
# Wine (build-win64/, scripts/test-windows.sh), and last a few repeats of
# the window tests under load, on one core and beside a build
# (scripts/stress-tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build=${MORVEL_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "${MORVEL_JOBS:-$(nproc)}" --timeout 600
scripts/test-sanitized.sh
scripts/test-windows.sh
scripts/stress-tests.sh --repeats 3 --long-repeats 0
