#!/usr/bin/env bash
# The packers bench with the window offscreen, then on an X server (Xvfb)
# when one can be started. Usage: bench/packers_bench.sh [BUILD_DIR]
set -euo pipefail
bench=${1:-build}/bench/packers_bench
QT_QPA_PLATFORM=offscreen "$bench"
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$bench"
fi
