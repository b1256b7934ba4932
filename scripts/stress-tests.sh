#!/usr/bin/env bash
# Runs the window test programs, and the tests of the window's logic, many
# times in a row under the conditions that bring out races: idle; loaded,
# every core busy with a spinning shell; one-core, the tests on one core
# only; and build-loaded, the project compiled again and again beside the
# tests at -j$(nproc) (CPU, memory and disk at once), from a copy of the
# committed sources in a temporary folder, configured once as the Linux
# build and rebuilt from clean until the condition ends. The Qt window's
# programs of build/ run offscreen; the Win32 window's programs of
# build-win64/ run under Wine, in the build's own prefix with one
# wineserver, inside xvfb-run. A part whose build is missing is skipped.
#
#   scripts/stress-tests.sh [--repeats N] [--long-repeats M] [--only REGEX]
#                           [--conditions LIST]
#
# N (default 20, or $MORVEL_STRESS_REPEATS) runs of each program under each
# condition; the long bulk programs (the soak, 10,000 packer runs, and the
# hostile names, thousands of files) run M times (default 3, or
# $MORVEL_STRESS_LONG_REPEATS; 0 leaves them out). Every run has a time
# limit ($MORVEL_STRESS_TIMEOUT seconds, default 300). --only keeps the
# programs whose file name matches the extended regular expression (to
# repeat one program after a fix); --conditions runs only the named ones
# (comma-separated, e.g. build-loaded; default all four). Prints per program
# and condition how many runs passed; exits with 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."

repeats=${MORVEL_STRESS_REPEATS:-20}
long_repeats=${MORVEL_STRESS_LONG_REPEATS:-3}
only=""
all_conditions=(idle loaded one-core build-loaded)
chosen=$(IFS=,; echo "${all_conditions[*]}")
limit=${MORVEL_STRESS_TIMEOUT:-300}
while [ $# -gt 0 ]; do
  case $1 in
    --repeats) repeats=$2; shift 2 ;;
    --long-repeats) long_repeats=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --conditions) chosen=$2; shift 2 ;;
    *) echo "usage: $0 [--repeats N] [--long-repeats M] [--only REGEX] [--conditions LIST]" >&2; exit 2 ;;
  esac
done
conditions=()
IFS=, read -ra wanted <<<"$chosen"
for c in "${wanted[@]}"; do
  case " ${all_conditions[*]} " in
    *" $c "*) conditions+=("$c") ;;
    *) echo "unknown condition $c; the conditions are: ${all_conditions[*]}" >&2; exit 2 ;;
  esac
done
[ ${#conditions[@]} -gt 0 ] || { echo "--conditions names none" >&2; exit 2; }

build=${MORVEL_BUILD_DIR:-build}
winbuild=${MORVEL_WIN_BUILD_DIR:-build-win64}

# The paths on standard input whose file name matches --only.
keep_chosen() {
  local p
  while IFS= read -r p; do
    if [ -z "$only" ] || basename "$p" | grep -Eq -- "$only"; then echo "$p"; fi
  done
}

qt_programs=()
if [ -d "$build/tests" ]; then
  while IFS= read -r p; do qt_programs+=("$p"); done < <(
    find "$build/tests" \( -path '*/tests/qt/*' -o -path '*/tests/logic/*' \) \
      -type f -executable -name '*_tests' | sort | keep_chosen)
fi
[ ${#qt_programs[@]} -gt 0 ] || echo "Skipping the Qt window: no test programs in $build/tests (run scripts/build.sh)"

win_programs=()
if [ -d "$winbuild/tests/win32" ]; then
  while IFS= read -r p; do win_programs+=("$p"); done < <(
    find "$winbuild/tests/win32" "$winbuild/tests/logic" -type f -name '*_tests.exe' 2>/dev/null | sort |
      keep_chosen)
fi
wine_loader=/usr/lib/wine/wine64
if [ ${#win_programs[@]} -eq 0 ]; then
  echo "Skipping the Win32 window: no test programs in $winbuild/tests/win32 (run scripts/test-windows.sh)"
elif [ ! -x "$wine_loader" ] || ! command -v xvfb-run >/dev/null; then
  echo "Skipping the Win32 window: Wine or xvfb-run is missing (run scripts/test-windows.sh)"
  win_programs=()
fi
[ ${#qt_programs[@]} -gt 0 ] || [ ${#win_programs[@]} -gt 0 ] || exit 0

# The Wine part needs a display: the whole script goes inside one xvfb-run,
# on a screen that holds the window at 200 %.
if [ ${#win_programs[@]} -gt 0 ] && [ -z "${MORVEL_STRESS_IN_XVFB:-}" ]; then
  MORVEL_STRESS_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 2560x2048x24' "$0" --repeats "$repeats" \
    --long-repeats "$long_repeats" --only "$only" --conditions "$chosen"
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/morvel-stress.XXXXXX")
load_pids=()
build_load_pid=""
build_load_dir=""
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  load_pids=()
  if [ -n "$build_load_pid" ]; then
    # It ends the build under way before it exits.
    kill -TERM "$build_load_pid" 2>/dev/null || true
    local i
    for i in $(seq 300); do
      kill -0 "$build_load_pid" 2>/dev/null || break
      sleep 0.2
    done
    if kill -0 "$build_load_pid" 2>/dev/null; then
      echo "build-loaded: the build did not end within 60 s" >&2
      kill -KILL "$build_load_pid" 2>/dev/null || true
    fi
    wait "$build_load_pid" 2>/dev/null || true
    build_load_pid=""
  fi
  if [ -n "$build_load_dir" ]; then
    rm -rf "$build_load_dir" 2>/dev/null || echo "build-loaded: could not remove $build_load_dir" >&2
    build_load_dir=""
  fi
}
start_load() {
  local i
  for i in $(seq "$(nproc)"); do
    (while :; do :; done) &
    load_pids+=($!)
  done
}
# The project compiled beside the tests, again and again (see
# scripts/lib/build-load.sh). Returns 1 when the copy cannot be made or
# configured.
start_build_load() {
  build_load_dir=$(mktemp -d "${TMPDIR:-/tmp}/morvel-build-load.XXXXXX")
  if ! git archive HEAD | tar -x -C "$build_load_dir"; then
    echo "build-loaded: cannot copy the committed sources (git archive HEAD)" >&2
    return 1
  fi
  if ! cmake -S "$build_load_dir" -B "$build_load_dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$build_load_dir/configure.log" 2>&1; then
    echo "build-loaded: the copy does not configure; the end of its output:" >&2
    tail -n 20 "$build_load_dir/configure.log" >&2
    return 1
  fi
  scripts/lib/build-load.sh $$ "$build_load_dir/build" "$build_load_dir" </dev/null &
  build_load_pid=$!
}

winedir=""
if [ ${#win_programs[@]} -gt 0 ]; then
  WINEPREFIX="$(cd "$winbuild" && pwd)/wineprefix"
  export WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8
  mkdir -p "$WINEPREFIX"
  winedir=$WINEPREFIX
fi
stop_wineserver() {
  [ -n "$winedir" ] && timeout 30 wineserver -k >/dev/null 2>&1 || true
}
# One persistent server per condition, on one core too when the tests are.
start_wineserver() {
  stop_wineserver
  timeout 60 "$@" wineserver -p </dev/null >/dev/null 2>&1 || true
  timeout 120 "$@" "$wine_loader" wineboot.exe </dev/null >/dev/null 2>&1 ||
    echo "wineboot did not finish within 120 s" >&2
}
trap 'stop_load; stop_wineserver; rm -rf "$logs"' EXIT
# A signal ends the script through its exit, so that the load goes too.
trap 'exit 130' INT
trap 'exit 143' TERM

declare -A passed total
failed_logs=()
load_failed=0
# run_program CONDITION PROGRAM KIND PREFIX...: one program, its repeats.
run_program() {
  local condition=$1 program=$2 kind=$3
  shift 3
  local name n=$repeats i
  name=$(basename "$program")
  case $name in *soak* | *hostile_names*) n=$long_repeats ;; esac
  [ "$n" -gt 0 ] || return 0
  passed[$name,$condition]=0
  total[$name,$condition]=$n
  for i in $(seq "$n"); do
    local log=$logs/$name.$condition.$i.log rc=0
    if [ "$kind" = qt ]; then
      (cd "$(dirname "$program")" &&
        QT_QPA_PLATFORM=offscreen timeout -k 5 "$limit" "$@" "./$name") >"$log" 2>&1 || rc=$?
    else
      timeout -k 5 "$limit" "$@" "$wine_loader" "$program" </dev/null >"$log" 2>&1 || rc=$?
    fi
    if [ "$rc" -eq 0 ]; then
      passed[$name,$condition]=$((passed[$name,$condition] + 1))
    else
      [ "$rc" -eq 124 ] && echo "(timed out after $limit s)" >>"$log"
      failed_logs+=("$log")
      echo "FAILED: $name, $condition, run $i (exit $rc); the end of its output:" >&2
      tail -n 30 "$log" >&2
    fi
  done
}

for condition in "${conditions[@]}"; do
  prefix=()
  case $condition in
    loaded) start_load ;;
    one-core) prefix=(taskset -c 0) ;;
    build-loaded)
      if ! start_build_load; then
        stop_load
        load_failed=1
        continue
      fi
      ;;
  esac
  start=$SECONDS
  for p in "${qt_programs[@]}"; do run_program "$condition" "$p" qt "${prefix[@]}"; done
  if [ ${#win_programs[@]} -gt 0 ]; then
    start_wineserver "${prefix[@]}"
    for p in "${win_programs[@]}"; do run_program "$condition" "$p" win "${prefix[@]}"; done
  fi
  stop_load
  echo "$condition: $((SECONDS - start)) s"
done

echo
printf '%-32s' "program"
for condition in "${conditions[@]}"; do printf '  %-12s' "$condition"; done
echo
status=0
for p in "${qt_programs[@]}" "${win_programs[@]}"; do
  name=$(basename "$p")
  printf '%-32s' "$name"
  for condition in "${conditions[@]}"; do
    if [ -z "${total[$name,$condition]:-}" ]; then
      printf '  %-12s' "left out"
      continue
    fi
    printf '  %-12s' "${passed[$name,$condition]}/${total[$name,$condition]}"
    [ "${passed[$name,$condition]}" -eq "${total[$name,$condition]}" ] || status=1
  done
  echo
done
if [ "$long_repeats" -eq 0 ]; then echo "The long bulk programs are left out (--long-repeats 0)."; fi
if [ $load_failed -ne 0 ]; then
  echo "build-loaded could not start its build (see above): its runs are missing" >&2
  status=1
fi
if [ $status -ne 0 ]; then
  keep=$(mktemp -d "${TMPDIR:-/tmp}/morvel-stress-failures.XXXXXX")
  cp "${failed_logs[@]}" "$keep/"
  echo "Some runs failed; their output is in $keep" >&2
fi
exit $status
