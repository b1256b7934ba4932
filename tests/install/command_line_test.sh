#!/usr/bin/env bash
# Files and folders named on the command line, as a file manager's "Open
# with" passes them, join the list as if dropped: in their order, folders
# walked by the subfolder setting, names that name nothing left out.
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

printf '[General]\r\nSubfolders=1\r\n' >"$tmp/program/Settings.ini"
expected=$(printf '%s\n' "$f/d/x" "$f/d/sub/y" "$f/a")
expect_rows "$f/d" "$f/a"

# A name relative to the folder the program was started in.
expected=$f/a
(cd "$f" && expect_rows a)

# No names: an empty list.
expected=""
expect_rows
echo "ok"
