#!/usr/bin/env bash
# Installs and packs the built tree the way a user would and starts the
# result: per-user install, launch through the desktop entry, portable
# archive, and the warning for shared prefixes.
#
#   install_test.sh per-user|desktop-entry|archive|warning
#
# From the environment (tests/install/CMakeLists.txt): MORVEL_BUILD_DIR,
# MORVEL_VERSION, MORVEL_ICON_PNG, CMAKE_COMMAND, CPACK_COMMAND, CLOSE_WINDOW.
# Ends with 77 (skipped) when a tool the case needs is missing.
set -euo pipefail

mode=${1:?usage: install_test.sh per-user|desktop-entry|archive|warning}
build=$MORVEL_BUILD_DIR
version=$MORVEL_VERSION

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/morvel-install-test.XXXXXX")
xvfb_pid=""
manifest_backup=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    kill_programs_under "$tmp"
    if [ -n "$manifest_backup" ]; then mv -f "$manifest_backup" "$build/install_manifest.txt"; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# Nothing of the user's own home is read or written: HOME is a fresh folder,
# and no XDG variable points elsewhere.
export HOME=$tmp/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_CONFIG_DIRS XDG_DATA_DIRS
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Every Morvel started under $1, by any route: the program's file names it.
programs_under() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        case $(readlink "$exe" 2>/dev/null) in
            "$1"/*) exe=${exe#/proc/}; echo "${exe%/exe}" ;;
        esac
    done
}

kill_programs_under() {
    local pid
    for pid in $(programs_under "$1"); do kill -KILL "$pid" 2>/dev/null || true; done
}

# The program saves its settings only when its window is closed; a signal
# ends it unsaved, and the offscreen platform has no window another process
# could close. So the window goes to a private X server of its own, where
# close_window sends it the close a window manager would.
start_display() {
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local i
    for i in $(seq 100); do
        grep -q '^[0-9]' "$tmp/display" 2>/dev/null && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$tmp/xvfb.log")"
        sleep 0.05
    done
    grep -q '^[0-9]' "$tmp/display" || fail "Xvfb did not start within 5 s"
    export DISPLAY=":$(head -n1 "$tmp/display")"
    export QT_QPA_PLATFORM=xcb
}

# Closes the Morvel window once it is up and waits (up to 10 s) until no
# program under $1 runs any more.
close_and_wait() {
    "$CLOSE_WINDOW" Morvel 10 || fail "the Morvel window did not appear"
    local i
    for i in $(seq 200); do
        [ -z "$(programs_under "$1")" ] && return 0
        sleep 0.05
    done
    fail "Morvel did not end within 10 s of closing its window"
}

# Starts "$2..." with no window yet and the working folder elsewhere, so that
# only the program's own folder can explain where Settings.ini lands; closes
# the window and checks the exit status.
run_and_close() {
    local under=$1
    shift
    mkdir -p "$tmp/elsewhere"
    (cd "$tmp/elsewhere" && exec timeout -k 1 20 "$@") >"$tmp/program.log" 2>&1 &
    local pid=$!
    close_and_wait "$under"
    local rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "the program ended with $rc: $(cat "$tmp/program.log")"
}

# The settings written at close name the program's folder in the default
# packer path (that folder + "/upx").
expect_settings_in() {
    local folder=$1
    [ -f "$folder/Settings.ini" ] || fail "no Settings.ini in $folder: $(ls -A "$folder")"
    # The file has CRLF line ends, as on Windows.
    tr -d '\r' <"$folder/Settings.ini" | grep -qxF "Path=$folder/upx" ||
        fail "Settings.ini in $folder does not name that folder: $(cat "$folder/Settings.ini")"
}

expect_valid_entry() {
    local entry=$1 out
    command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    # Hints are advice; errors and warnings are faults.
    if grep -qE ': (error|warning): ' <<<"$out"; then fail "desktop-file-validate: $out"; fi
    grep -qx 'Name=Morvel' "$entry" || fail "no Name=Morvel in $entry"
    grep -qx 'Icon=morvel' "$entry" || fail "no Icon=morvel in $entry"
    grep -qx 'Terminal=false' "$entry" || fail "no Terminal=false in $entry"
    grep -qxF "X-Morvel-Version=$version" "$entry" || fail "no X-Morvel-Version=$version in $entry"
    # "Open with Morvel" hands over every chosen file, for the kinds of file
    # the packer takes: ELF programs and libraries, PE programs and DLLs.
    grep -q '^Exec=.* %F$' "$entry" || fail "Exec does not take files (%F): $(grep ^Exec "$entry")"
    local type
    for type in application/x-executable application/x-sharedlib application/x-ms-dos-executable \
        application/vnd.microsoft.portable-executable; do
        grep -q "^MimeType=\(.*;\)\?$type;" "$entry" || fail "MimeType lacks $type: $(grep ^MimeType "$entry")"
    done
}

# The AppStream description of the install: valid, and naming the desktop
# entry and a screenshot.
expect_valid_metainfo() {
    local file=$1 out
    command -v appstreamcli >/dev/null || { echo "appstreamcli (appstream) is not installed"; exit 77; }
    [ -f "$file" ] || fail "no $file"
    out=$(appstreamcli validate --no-net "$file" 2>&1) || fail "appstreamcli validate: $out"
    grep -qF '<launchable type="desktop-id">morvel.desktop</launchable>' "$file" || fail "$file names no morvel.desktop"
    grep -q '<image>https://.*/window-after-run.png</image>' "$file" || fail "$file has no screenshot"
    grep -qF "<release version=\"$version\"" "$file" || fail "$file does not name release $version"
}

# Runs `cmake --install` with the given extra arguments; the output is in
# $tmp/install.log.
install_to() {
    "$CMAKE_COMMAND" --install "$build" "$@" >"$tmp/install.log" 2>&1 ||
        fail "cmake --install $*: $(cat "$tmp/install.log")"
}

case $mode in
per-user)
    # The build's install_manifest.txt records the user's own install (it is
    # what uninstalling goes by): the test's install must not replace it.
    if [ -f "$build/install_manifest.txt" ]; then
        manifest_backup=$tmp/install_manifest.txt
        cp -p "$build/install_manifest.txt" "$manifest_backup"
    fi
    prefix=$HOME/.local
    # Exactly the command a user types; twice, since installing over an
    # earlier copy must work too.
    install_to --prefix "$prefix"
    install_to --prefix "$prefix"
    if grep -q 'Warning' "$tmp/install.log"; then fail "per-user install warned: $(cat "$tmp/install.log")"; fi
    if [ -n "$manifest_backup" ]; then
        mv -f "$manifest_backup" "$build/install_manifest.txt"
        manifest_backup=""
    else
        rm -f "$build/install_manifest.txt"
    fi

    folder=$prefix/lib/morvel
    [ -f "$folder/morvel" ] && [ -x "$folder/morvel" ] || fail "no program $folder/morvel"
    cmp -s "$MORVEL_ICON_PNG" "$folder/morvel.png" || fail "$folder/morvel.png is not the program's icon"
    [ -L "$prefix/bin/morvel" ] || fail "$prefix/bin/morvel is not a link"
    [ "$(readlink "$prefix/bin/morvel")" = ../lib/morvel/morvel ] ||
        fail "$prefix/bin/morvel points at $(readlink "$prefix/bin/morvel")"
    cmp -s "$MORVEL_ICON_PNG" "$prefix/share/icons/hicolor/32x32/apps/morvel.png" || fail "no 32x32 theme icon"
    [ -s "$prefix/share/icons/hicolor/scalable/apps/morvel.svg" ] || fail "no scalable theme icon"
    entry=$prefix/share/applications/morvel.desktop
    expect_valid_entry "$entry"
    grep -qxF "Exec=$folder/morvel %F" "$entry" || fail "Exec does not name $folder/morvel: $(grep ^Exec "$entry")"
    expect_valid_metainfo "$prefix/share/metainfo/org.morvel.Morvel.metainfo.xml"
    # The portable layout (program at the top) and the stand-in packer stay
    # out of this install.
    [ "$(ls "$prefix")" = "$(printf 'bin\nlib\nshare')" ] || fail "unexpected entries in $prefix: $(ls "$prefix")"
    [ "$(ls "$prefix/bin")" = morvel ] || fail "unexpected entries in $prefix/bin: $(ls "$prefix/bin")"
    [ "$(ls "$folder")" = "$(printf 'morvel\nmorvel.png')" ] || fail "unexpected entries in $folder: $(ls "$folder")"

    start_display
    PATH="$prefix/bin:$PATH" run_and_close "$tmp" morvel
    expect_settings_in "$folder"
    [ ! -e "$prefix/bin/Settings.ini" ] || fail "Settings.ini landed beside the link"
    ;;

desktop-entry)
    # A launcher starts the program from the Exec key alone: a prefix with a
    # space and shell characters must survive its quoting.
    command -v gio >/dev/null || { echo "gio (libglib2.0-bin) is not installed"; exit 77; }
    prefix="$HOME/my apps/it's \$HOME \"and\" \`more\`"
    install_to --prefix "$prefix" --component user
    entry=$prefix/share/applications/morvel.desktop
    expect_valid_entry "$entry"
    start_display
    timeout 10 gio launch "$entry" </dev/null >"$tmp/launch.log" 2>&1 || fail "gio launch: $(cat "$tmp/launch.log")"
    close_and_wait "$tmp"
    expect_settings_in "$prefix/lib/morvel"
    ;;

archive)
    # cpack builds what is out of date first, like the "package" target.
    "$CPACK_COMMAND" --config "$build/CPackConfig.cmake" -B "$tmp/packages" >"$tmp/cpack.log" 2>&1 ||
        fail "cpack: $(cat "$tmp/cpack.log")"
    name=Morvel-$version-linux-x86_64
    archive=$tmp/packages/$name.tar.gz
    [ -f "$archive" ] || fail "no $name.tar.gz: $(ls "$tmp/packages")"
    listing=$(tar -tzf "$archive" | sed 's|/$||' | sort)
    expected=$(printf '%s\n' "$name/LICENSE" "$name/README.md" "$name/morvel" "$name/morvel.png" | sort)
    # A top folder may or may not be listed by itself.
    [ "$(grep -vxF "$name" <<<"$listing")" = "$expected" ] ||
        fail "the archive holds: $listing"
    mkdir "$tmp/unpacked"
    tar -xzf "$archive" -C "$tmp/unpacked"
    folder=$tmp/unpacked/$name
    cmp -s "$MORVEL_ICON_PNG" "$folder/morvel.png" || fail "the archive's morvel.png is not the program's icon"
    start_display
    run_and_close "$tmp" "$folder/morvel"
    expect_settings_in "$folder"
    ;;

warning)
    # One case a line: expected outcome, what HOME is, prefix, DESTDIR.
    # Relative paths are below $tmp; "-" for HOME leaves it unset.
    mkdir -p "$tmp/home" "$tmp/other"
    ln -s home "$tmp/homelink"
    cases=(
        "quiet|home|home/.local|"
        "quiet|home|home|"
        "quiet|home|home/sub/../.local|"
        "quiet|homelink|home/.local|"
        "warn|home|other/prefix|"
        "warn|home|home2/.local|"
        "warn|home|/usr|stage"
        "warn|-|home/.local|"
    )
    # Only root can hand a home folder to someone else; it stands for
    # `sudo -E cmake --install ... --prefix ~/.local`.
    if [ "$(id -u)" -eq 0 ]; then
        mkdir -p "$tmp/alice"
        chown 65534 "$tmp/alice"
        cases+=("warn|alice|alice/.local|")
    fi
    for c in "${cases[@]}"; do
        IFS='|' read -r expect home prefix destdir <<<"$c"
        [ "${prefix#/}" != "$prefix" ] || prefix=$tmp/$prefix
        env=(env)
        if [ "$home" = - ]; then env+=(-u HOME); else env+=(HOME="$tmp/$home"); fi
        if [ -n "$destdir" ]; then env+=(DESTDIR="$tmp/$destdir"); fi
        "${env[@]}" "$CMAKE_COMMAND" --install "$build" --prefix "$prefix" --component user \
            >"$tmp/install.log" 2>&1 || fail "[$c] cmake --install: $(cat "$tmp/install.log")"
        if [ "$expect" = warn ]; then
            grep -q 'CMake Warning' "$tmp/install.log" || fail "[$c] no warning: $(cat "$tmp/install.log")"
            # The message wraps lines, so it is searched as one line.
            text=$(tr -s ' \n' ' ' <"$tmp/install.log")
            grep -qF "Settings.ini" <<<"$text" || fail "[$c] the warning does not name Settings.ini: $text"
            grep -qF -- "--prefix ~/.local" <<<"$text" || fail "[$c] the warning names no way out: $text"
        elif grep -q 'Warning' "$tmp/install.log"; then
            fail "[$c] warned: $(cat "$tmp/install.log")"
        fi
    done

    # The staged case: files below DESTDIR, but what they name is the final place.
    staged=$tmp/stage/usr
    [ -x "$staged/lib/morvel/morvel" ] || fail "nothing staged in $staged"
    [ "$(readlink "$staged/bin/morvel")" = ../lib/morvel/morvel ] || fail "staged link: $(readlink "$staged/bin/morvel")"
    grep -qxF "Exec=/usr/lib/morvel/morvel %F" "$staged/share/applications/morvel.desktop" ||
        fail "staged Exec: $(grep ^Exec "$staged/share/applications/morvel.desktop")"
    ;;

*)
    fail "unknown case $mode"
    ;;
esac
echo "ok: $mode"
