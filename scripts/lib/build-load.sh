#!/usr/bin/env bash
# Load beside the tests of scripts/stress-tests.sh: rebuilds the configured
# build folder BUILD from clean at -j$(nproc), again and again, until it
# gets TERM or INT, or until the script that started it (process OWNER)
# is gone, killed even; then it ends the build under way, and in that last
# case also removes FOLDER, the temporary copy that holds BUILD.
#
#   scripts/lib/build-load.sh OWNER BUILD FOLDER
set -u
owner=$1 build=$2 folder=$3
make=""
stop_build() {
  if [ -n "$make" ]; then
    kill -TERM -- "-$make" 2>/dev/null
    wait "$make" 2>/dev/null
    make=""
  fi
}
trap 'stop_build; exit 0' TERM INT
while kill -0 "$owner" 2>/dev/null; do
  # Each build in a session and process group of its own, ended as a
  # whole; not through job control, which would hand it the terminal and
  # take Ctrl-C from the script that started it.
  setsid cmake --build "$build" --clean-first -j "$(nproc)" >/dev/null 2>&1 </dev/null &
  make=$!
  while kill -0 "$make" 2>/dev/null && kill -0 "$owner" 2>/dev/null; do sleep 1; done
  kill -0 "$owner" 2>/dev/null || break
  wait "$make" || sleep 1  # a build that fails at once does not spin
  make=""
done
stop_build
rm -rf "$folder"
