#!/usr/bin/env bash
# Runs the window test programs, and the tests of the window's logic, many
# times in a row under the conditions that bring out races: idle, every core
# busy with other work, and one core only. The Qt window's programs of build/
# run offscreen; the Win32 window's programs of build-win64/ run under Wine,
# in the build's own prefix with one wineserver, inside xvfb-run. A part
# whose build is missing is skipped.
#
#   scripts/stress-tests.sh [--repeats N] [--long-repeats M] [--only REGEX]
#
# N (default 20, or $MORVEL_STRESS_REPEATS) runs of each program under each
# condition; the long bulk programs (the soak, 10,000 packer runs, and the
# hostile names, thousands of files) run M times (default 3, or
# $MORVEL_STRESS_LONG_REPEATS; 0 leaves them out). Every run has a time
# limit ($MORVEL_STRESS_TIMEOUT seconds, default 300). --only keeps the
# programs whose file name matches the extended regular expression (to
# repeat one program after a fix). Prints per program
# and condition how many runs passed; exits with 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."

repeats=${MORVEL_STRESS_REPEATS:-20}
long_repeats=${MORVEL_STRESS_LONG_REPEATS:-3}
only=""
limit=${MORVEL_STRESS_TIMEOUT:-300}
while [ $# -gt 0 ]; do
  case $1 in
    --repeats) repeats=$2; shift 2 ;;
    --long-repeats) long_repeats=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) echo "usage: $0 [--repeats N] [--long-repeats M] [--only REGEX]" >&2; exit 2 ;;
  esac
done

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
    --long-repeats "$long_repeats" --only "$only"
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/morvel-stress.XXXXXX")
load_pids=()
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  load_pids=()
}
start_load() {
  local i
  for i in $(seq "$(nproc)"); do
    (while :; do :; done) &
    load_pids+=($!)
  done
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

declare -A passed total
failed_logs=()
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

conditions=(idle loaded one-core)
for condition in "${conditions[@]}"; do
  prefix=()
  case $condition in
    loaded) start_load ;;
    one-core) prefix=(taskset -c 0) ;;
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
if [ $status -ne 0 ]; then
  keep=$(mktemp -d "${TMPDIR:-/tmp}/morvel-stress-failures.XXXXXX")
  cp "${failed_logs[@]}" "$keep/"
  echo "Some runs failed; their output is in $keep" >&2
fi
exit $status
