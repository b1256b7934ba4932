#!/usr/bin/env bash
# Files and folders named on the command line, as a file manager's "Open
# with" passes them or a user types them, join the list as if dropped: in
# their order, folders walked by the subfolder setting, relative names made
# absolute without "." and ".." parts as `realpath -s` makes them, names
# that name nothing left out with a line in the log.
#
#   command_line_test.sh START_CHILD
set -euo pipefail

child=${1:?usage: command_line_test.sh START_CHILD}
export QT_QPA_PLATFORM=offscreen

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/morvel-command-line-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# A program folder of its own, for the settings file beside the program.
mkdir "$tmp/program" "$tmp/files"
cp "$child" "$tmp/program/morvel"
f=$tmp/files
mkdir -p "$f/d/sub"
for name in a "b c" d/x d/sub/y; do echo data >"$f/$name"; done

# Runs the program with "$@" and compares the rows it lists with $expected.
expect_rows() {
    local got
    got=$(timeout -k 1 20 "$tmp/program/morvel" "$@" 2>"$tmp/stderr") || fail "the program ended with $?: $(cat "$tmp/stderr")"
    [ "$got" = "$expected" ] || fail "for $*: rows
$got
expected
$expected"
}

expected=$(printf '%s\n' "$f/b c" "$f/a" "$f/d/x")
expect_rows "$f/b c" "$f/a" "$f/missing" "$f/d"
grep -qxF "log: Not added, no file or folder has this name: $f/missing" "$tmp/stderr" ||
    fail "no log line for the missing name: $(cat "$tmp/stderr")"

printf '[General]\r\nSubfolders=1\r\n' >"$tmp/program/Settings.ini"
expected=$(printf '%s\n' "$f/d/x" "$f/d/sub/y" "$f/a")
expect_rows "$f/d" "$f/a"

# Names relative to the folder the program was started in, with "." and
# ".." parts: the list shows them as realpath -s does, from the folder as
# the system names it. A missing one is named the same way.
(
    cd "$f/d/sub"
    expected=$(realpath -s "../../a" "../x" "$f/d/./sub/../../b c")
    expect_rows ../../a ./../x "$f/d/./sub/../../b c" ../../gone/../missing
    grep -qxF "log: Not added, no file or folder has this name: $(realpath -s -m ../../missing)" "$tmp/stderr" ||
        fail "no log line for the missing relative name: $(cat "$tmp/stderr")"
)
(cd "$f" && expected=$(realpath -s a) && expect_rows a)

# No names: an empty list.
expected=""
expect_rows
echo "ok"
