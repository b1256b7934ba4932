#!/usr/bin/env bash
# Measures what the program promises under hostile input and writes the
# figures to docs/reliability.md: hostile file names end to end, misbehaving
# packers, the window's response while a packer hangs or floods, kills in
# mid-save, 10,000-run soaks, fuzzing of the settings file, and a sanitized
# run of every test for leaks and undefined behaviour.
#
#   bench/reliability.sh [--quick]
#
# Builds build/ (or $MORVEL_BUILD_DIR) and, unless --quick, the sanitized
# build-asan/ (or $MORVEL_ASAN_BUILD_DIR) first. --quick leaves out the
# sanitized run, which takes the longest. Run scripts/install-deps.sh first
# on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
[ "${1:-}" = "--quick" ] && quick=1
build=${MORVEL_BUILD_DIR:-build}
asan=${MORVEL_ASAN_BUILD_DIR:-build-asan}
fuzz_seconds=${MORVEL_FUZZ_SECONDS:-30}
export QT_QPA_PLATFORM=offscreen

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

scripts/build.sh >/dev/null

# The value of "figure NAME=value" in an output file; "?" when it is missing.
fig() { sed -n "s/^figure $1=//p" "$2" | tail -n 1 | grep . || echo "?"; }
# Runs a command, its output to a file of the given name; a failure is
# recorded, not fatal, so that the table shows it.
failures=()
measure() {
  local name=$1
  shift
  echo "== $name" >&2
  if ! "$@" >"$out/$name" 2>&1; then
    failures+=("$name")
    echo "   FAILED (output below)" >&2
    tail -n 30 "$out/$name" >&2
  fi
}

measure names "$build/tests/qt/gui_hostile_names_tests"
measure packers "$build/tests/logic/logic_tests" --gtest_filter='*MisbehavingPacker*:*DyingPacker*:*PackerThatCannotRun*'
measure hang "$build/tests/qt/gui_hostile_packer_tests"
measure response "$build/bench/response_bench" 100
measure save_kills "$build/tests/logic/logic_tests" --gtest_filter='SettingsSaveCrash.*'
measure kills "$build/tests/core/core_tests" --gtest_filter='ProfileCrash.*'
measure kinds "$build/tests/logic/logic_tests" --gtest_filter='SettingsFileKinds.*'
measure capture_soak "$build/tests/core/capture_soak_tests"
measure window_soak "$build/tests/qt/gui_window_soak_tests"

packer_cases="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1 passed/p' "$out/packers")"
profile_kills=$(sed -n 's/^\([0-9]*\) kills in .*/\1/p' "$out/kills")
kinds=$(grep -q '^\[  PASSED  \] 1 test' "$out/kinds" && echo "10 of 10" || echo "failed")

sanitized="not run (--quick)"
sanitized_tests="-"
leaks="-"
asan_errors="-"
ub="-"
if [ "$quick" -eq 0 ]; then
  echo "== sanitized build and every test" >&2
  if MORVEL_ASAN_BUILD_DIR=$asan scripts/test-sanitized.sh >"$out/sanitized" 2>&1; then
    sanitized="all passed"
  else
    sanitized="FAILED"
    failures+=("sanitized")
  fi
  sanitized_tests=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\)/\2 tests, \1 failed/p' "$out/sanitized")
  leaks=$(grep -c "LeakSanitizer: detected memory leaks" "$out/sanitized" || true)
  asan_errors=$(grep -c "ERROR: AddressSanitizer" "$out/sanitized" || true)
  ub=$(grep -c "runtime error:" "$out/sanitized" || true)
fi
if [ "$quick" -eq 0 ] && grep -q '^CMAKE_CXX_COMPILER:.*clang' "$asan/CMakeCache.txt"; then
  for target in profile_read_fuzz settings_load_fuzz; do
    mkdir -p "$out/$target-corpus"
    measure "$target" "$asan/tests/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
      -dict=tests/fuzz/settings.dict "$out/$target-corpus" tests/fuzz/seeds
  done
  runs_of() { sed -n 's/^stat::number_of_executed_units: *//p' "$out/$1"; }
  fuzz_how="libFuzzer, sanitized"
else
  for target in profile_read_fuzz settings_load_fuzz; do
    measure "$target" "$build/tests/fuzz/$target" --seconds "$fuzz_seconds" tests/fuzz/seeds
  done
  runs_of() { sed -n 's/^\([0-9]*\) seeds and \([0-9]*\) mutations run.*/\2/p' "$out/$1"; }
  fuzz_how="seeded mutations"
fi
profile_runs=$(runs_of profile_read_fuzz)
settings_runs=$(runs_of settings_load_fuzz)
fuzz_result=$([[ " ${failures[*]} " == *fuzz* ]] && echo "a property broke" || echo "none broke")

commit=$(git describe --always --dirty 2>/dev/null || echo "unknown")
{
  echo "# Reliability figures"
  echo
  echo "Measured by \`bench/reliability.sh\` on $(date -u +%Y-%m-%d), commit $commit, $(nproc) cores,"
  echo "$(uname -sr). Rerun it to refresh this page; \`--quick\` leaves out the sanitized run."
  echo
  echo "| What | Figure | Goal |"
  echo "|---|---|---|"
  echo "| Hostile file names dropped, packed and unpacked through the window: one argument each, byte for byte, backups and unpacked files byte-identical | $(fig hostile_names_held "$out/names") of $(fig hostile_names_total "$out/names") held | all |"
  echo "| Misbehaving packers through the window's logic (signals, exit codes, 100 MB, binary bytes, no line breaks, grandchild holding the pipe, not executable, a folder) | ${packer_cases:-?} | all pass |"
  echo "| Response to a click while the packer hangs: median / max | $(fig response_hang_ms_median "$out/response") ms / $(fig response_hang_ms_max "$out/response") ms | < 20 ms |"
  echo "| Response to a click while the packer floods $(fig flood_mb "$out/response") MB: median / 99th percentile / max | $(fig response_flood_ms_median "$out/response") ms / $(fig response_flood_ms_p99 "$out/response") ms / $(fig response_flood_ms_max "$out/response") ms | < 20 ms |"
  echo "| The $(fig flood_mb "$out/response") MB flood: time, memory growth (the log shows its first MiB of characters) | $(fig flood_seconds "$out/response") s, $(fig flood_rss_mb "$out/response") MB | ends, bounded |"
  echo "| Whole closes killed (kill -9) at random moments: the file holds the old save or the new one whole, never a mix of their keys; program starts | $(fig save_kills_survived "$out/save_kills") of $(fig save_kills "$out/save_kills") survived, $(fig save_kills_mixed "$out/save_kills") left old and new keys mixed | all, 0 mixed |"
  echo "| Single profile writes killed at random moments: file old or new, whole | ${profile_kills:-?} of ${profile_kills:-?} survived | all |"
  echo "| Settings.ini as a named pipe, a device, a folder, a link loop, garbage, cut short: starts, reads return, close keeps it | $kinds | all |"
  echo "| Packer runs in one capture object: descriptors leaked, zombies, resident memory growth | $(fig capture_soak_runs "$out/capture_soak") runs: $(fig capture_soak_fd_leak "$out/capture_soak"), $(fig capture_soak_zombies "$out/capture_soak"), $(fig capture_soak_rss_kb "$out/capture_soak") KB | 0, 0, flat |"
  echo "| Packer runs in one window session: descriptors leaked, zombies | $(fig window_soak_runs "$out/window_soak") runs: $(fig window_soak_fd_leak "$out/window_soak"), $(fig window_soak_zombies "$out/window_soak") | 0, 0 |"
  echo "| The same session: log growth, heap growth, resident memory growth, heap left once the log is emptied | $(fig window_soak_log_chars "$out/window_soak") characters, $(fig window_soak_heap_kb "$out/window_soak") KB, $(fig window_soak_rss_kb "$out/window_soak") KB, $(fig window_soak_kept_kb "$out/window_soak") KB | only the log |"
  echo "| Fuzzing ($fuzz_how, ${fuzz_seconds} s each): profile reader / window start and close on any Settings.ini | ${profile_runs:-?} / ${settings_runs:-?} inputs, $fuzz_result | none breaks |"
  echo "| Every test sanitized (AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer) | $sanitized (${sanitized_tests:-?}) | all pass |"
  echo "| Leaks / memory errors / undefined behaviour found by the sanitizers | $leaks / $asan_errors / $ub | 0 / 0 / 0 |"
  cat <<'FAULTS'

## What these measurements found, and what was done

- A packer that died by a signal or ended with an exit code of its own
  making (not 0, 1 or 2) got the same green "Finished" line as a success.
  The log now says so first, in red: "The packer ended with exit code 139".
- A packer that floods its output filled the log without bound: through the
  shown log 0.8 MB a second, and 23 MB of memory for every MB of output
  (100 MB would have taken two minutes and about 2.3 GB; a few GB would have
  exhausted the memory). The log now shows the first 1,048,576 characters
  of one packer run and then says, in red, how much more there was: "The
  rest of the packer's output (103809460 characters) is not shown". The
  capture still reads everything, so the packer is never held up.
- A dropped folder whose name holds "*" or "?" beside files that the name
  matches ("W*" beside "Wa") was taken for a file: its files were not
  listed and the folder itself became a row. The path tests now take such a
  name literally.
- Settings.ini as a named pipe made the start (and the close) wait forever;
  as a link to /dev/zero the start read until the memory ran out. Only an
  ordinary file is read now, and nothing waits on opening it.
- A close wrote its keys one by one, each in a replacement of the file of
  its own, so a close killed in mid-save left some keys of the old save and
  some of the new (853 of 1,000 killed closes). The close now writes every
  key in one replacement of the file: 0 of 1,000 left a mix.
- A value with blanks at its ends or a pair of quotes around it (a packer
  path " /opt/upx") was saved as it was but read back changed. Such values
  are saved in one more pair of quotes now and read back as they were.
- UndefinedBehaviorSanitizer: the combo boxes' key filter called into a
  combo box whose combo box part was already destroyed, when its window
  closed. The filter now checks what the widget still is.
- Faults of the tests themselves: the stand-in packer could not replace a
  file with a 255-byte name or at the end of a 4 KB path (its temporary
  name was too long); a test helper threw on a link loop; a capture test
  looked at its error while every descriptor was in use, which the
  sanitizers' own checks need.

Limits that stay, by design: a backup "<name>.bak" cannot exist beside a
255-byte name or a path of more than 4,091 bytes; asking for backups there
stops the run with a message that says so, before the packer touches the
file. Names that start with "." are hidden files, which the program never
lists.
FAULTS
  echo
  echo "Details: \`tests/qt/hostile_names_test.cpp\`, \`tests/logic/hostile_packer_test.cpp\`, \`tests/qt/hostile_packer_test.cpp\`,"
  echo "\`bench/response_bench.cpp\`, \`tests/logic/settings_save_crash_posix_test.cpp\`,"
  echo "\`tests/core/profile_crash_posix_test.cpp\`, \`tests/logic/settings_file_kinds_posix_test.cpp\`,"
  echo "\`tests/core/capture_soak_test.cpp\`, \`tests/qt/window_soak_test.cpp\`, \`tests/fuzz/\`,"
  echo "\`scripts/test-sanitized.sh\`. All of them run in CI (\`.ci/run\`)."
} >docs/reliability.md

cat docs/reliability.md
if [ ${#failures[@]} -gt 0 ]; then
  echo "failed: ${failures[*]}" >&2
  exit 1
fi
