#!/usr/bin/env bash
# Cross-builds the Windows version (64-bit, mingw-w64) into build-win64/ (or
# $MORVEL_WIN_BUILD_DIR) and the 32-bit one into build-win32/ (compiled
# only), and runs the 64-bit tests under Wine, in a Wine prefix of
# the build's own. Installs the cross compiler and Wine when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh

# googletest: Debian's GoogleTest sources, built for the target by the tree.
# libx11-dev: the X client of the XDND drop test, built for this machine.
install_missing_packages g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 xvfb xauth googletest libx11-dev

build=${MORVEL_WIN_BUILD_DIR:-build-win64}
jobs=${MORVEL_JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_QT_WINDOW=OFF -DMORVEL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# The 32-bit build only has to compile (see cmake/mingw-w64-i686.cmake).
build32=${MORVEL_WIN32_BUILD_DIR:-build-win32}
cmake -S . -B "$build32" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEL_QT_WINDOW=OFF -DMORVEL_BENCH=OFF >/dev/null
cmake --build "$build32" -j "$jobs"

# Never the user's ~/.wine; WINEDEBUG=-all keeps Wine's own chatter out of
# the test output.
WINEPREFIX="$(cd "$build" && pwd)/wineprefix"
export WINEPREFIX WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# Wine gives this locale the ANSI code page 1252, which the code-page
# tests expect.
export LC_ALL=C.UTF-8

# Inside xvfb-run, so that tests that make windows have a display, with a
# screen that holds the window at 200 % (Wine, as Windows, keeps a window
# no larger than the screen). One
# server for the whole run: without it every test program starts its own,
# and CTest waits for that server, which holds the test's output pipe.
xvfb-run -a -s '-screen 0 2560x2048x24' bash -c '
  set -euo pipefail
  build=$1 jobs=$2
  trap "timeout 30 wineserver -k >/dev/null 2>&1 || true" EXIT
  # One that is already running for this prefix serves as well.
  timeout 60 wineserver -p </dev/null >/dev/null 2>&1 || true
  timeout 300 /usr/lib/wine/wine64 wineboot.exe </dev/null >/dev/null 2>&1 ||
    { echo "Wine could not set up its prefix (wineboot) within 300 s" >&2; exit 1; }
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
' test-windows "$build" "$jobs"

# The portable zip: one folder with the program, its icon, README and LICENSE.
(cd "$build" && cpack >/dev/null)
zip=$(ls "$build"/Morvel-*-windows-x86_64.zip)
listing=$(cmake -E tar tf "$zip" | sort)
expected=$(for f in LICENSE Morvel.exe README.md morvel.png; do echo "$(basename "$zip" .zip)/$f"; done | sort)
if [ "$listing" != "$expected" ]; then
  echo "The Windows archive holds something else than expected:" >&2
  echo "$listing" >&2
  exit 1
fi
echo "Windows archive: $zip"
