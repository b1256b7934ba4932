#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $MORVEL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MORVEL_BUILD_DIR:-build}
jobs=${MORVEL_JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$jobs"
